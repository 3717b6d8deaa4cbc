#include "PlaySession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "PlayLink.h"
#include "PlayPort.h"
#include "PlayProgress.h"
#include "PlayStop.h"
#include "SvfCheck.h"
#include "SvfPlay.h"

namespace gadrotool {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// "20": the highest TCK rate in MHz, as the files' MAX_FREQ note and header line give it.
double MegahertzValue(const std::string& text) {
  char* end = nullptr;
  const double mhz = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && mhz > 0 && std::isfinite(mhz) ? mhz * 1e6 : 0;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Hands each statement the reader reads to a function.
class StatementPlayer : public svf::StatementSink {
 public:
  explicit StatementPlayer(std::function<void(const svf::Statement&)> take) : m_take(std::move(take)) {}
  void TakeStatement(const svf::Statement& statement) override { m_take(statement); }

 private:
  std::function<void(const svf::Statement&)> m_take;
};

std::string DeviceLabel(std::size_t position, const ExpectedDevice& device) {
  return "device " + std::to_string(position + 1) + (device.name.empty() ? "" : " (" + device.name + ")");
}

// What the chain read does not match of a file's devices; empty when it all matches.
std::string Mismatch(const PlayFile& file, const ChainRead& chain) {
  if (file.devices.size() != chain.idcodes.size()) {
    return file.name + ": the file is written for " + std::to_string(file.devices.size()) +
           " devices, the chain was read as " + std::to_string(chain.idcodes.size());
  }
  std::string found;
  for (std::size_t i = 0; i < file.devices.size(); ++i) {
    const std::uint32_t want = file.devices[i].idcode;
    const std::uint32_t got = chain.idcodes[i];
    if (((want ^ got) & kIdcodeCompareMask) != 0) {
      found += (found.empty() ? "" : "; ") + DeviceLabel(i, file.devices[i]) + ": the chain holds IDCODE " +
               IdcodeHex(got) + (got == 0xFFFFFFFF ? " (no device answers)" : "") + ", the file expects " +
               IdcodeHex(want);
    }
  }
  if (found.empty() && chain.moreDevices) {
    found = "the chain holds more devices than the " + std::to_string(file.devices.size()) + " the file is written for";
  }
  return found.empty() ? "" : file.name + ": " + found;
}

}  // namespace

bool ReadPlayFile(const std::string& name, PlayFile& file, std::vector<stapl::Diagnostic>& problems) {
  file.name = name;
  file.svf = IsSvfFileName(name);
  if (!file.svf) {
    file.program = stapl::LoadFile(name, problems);
    if (!file.program) return false;
    file.devices = ExpectedDevices(stapl::Notes(*file.program));
    for (const auto& [key, value] : stapl::Notes(*file.program)) {
      if (key == "MAX_FREQ") file.maxHz = MegahertzValue(value);
    }
    return true;
  }
  // The statements are counted here and read again by the play, which starts once every file has
  // been read and checked.
  struct Collector : svf::StatementSink {
    PlayFile& file;
    std::vector<std::string> header;
    explicit Collector(PlayFile& f) : file(f) {}
    void LeadingComment(const svf::CommentLine& comment) override {
      header.emplace_back(comment.text);
      const std::string line = Trimmed(std::string(comment.text));
      if (line.rfind("MAX_FREQ:", 0) == 0) file.maxHz = MegahertzValue(Trimmed(line.substr(9)));
    }
    void TakeStatement(const svf::Statement&) override { ++file.svfStatements; }
  } collector(file);
  svf::Problems found(name);
  svf::ReadSvfFile(name, found, collector);
  if (found.Count() > 0) {
    for (stapl::Diagnostic& problem : found.Kept()) problems.push_back(std::move(problem));
    return false;
  }
  const std::vector<std::string>& header = collector.header;
  file.devices = ExpectedSvfDevices(header);
  return true;
}

PlayOutcome Play(const std::vector<PlayFile>& files, const PlaySettings& settings) {
  PlayOutcome outcome;
  outcome.runs.reserve(files.size() * std::max<std::size_t>(1, settings.actions.size()));
  const Clock::time_point start = Clock::now();
  PlayStop stop;
  PlayProgress progress(settings.progress);
  std::unique_ptr<PlayLink> link;
  try {
    link = OpenPlayLink(settings.cable, std::chrono::milliseconds(settings.timeoutMs));
  } catch (const std::exception& problem) {
    outcome.status = 1;
    outcome.failure = problem.what() + std::string(" (step: connecting, after 0 clocks)");
    outcome.seconds = SecondsSince(start);
    return outcome;
  }
  PlayPort port(link->Port(), [&link] { link->Flush(); }, stop.Flag());
  std::string step = "reading the chain's IDCODEs";
  std::string where;  // the file and action being played
  PlayRun* current = nullptr;
  double waitedBefore = 0;
  Clock::time_point runStart = start;
  const auto endRun = [&](PlayRun& run) {
    run.waitedSeconds = port.WaitedSeconds() - waitedBefore;
    run.seconds = SecondsSince(runStart);
    progress.Finish();
  };
  const auto beginRun = [&](const PlayFile& file, const std::string& action) -> PlayRun& {
    outcome.runs.push_back(PlayRun{});
    PlayRun& run = outcome.runs.back();
    run.file = file.name;
    run.format = file.svf ? "SVF" : "STAPL";
    run.action = action;
    current = &run;
    waitedBefore = port.WaitedSeconds();
    runStart = Clock::now();
    where = file.name + (action.empty() ? "" : ": " + action);
    if (settings.verbose) std::fprintf(stderr, "gadro play: %s\n", where.c_str());
    progress.Start(where);
    return run;
  };
  const auto setFrequency = [&](double hz) {
    if (settings.frequency > 0) hz = std::min(hz, settings.frequency);
    outcome.frequencyHz = link->SetFrequency(static_cast<std::uint32_t>(std::min(hz, 4.0e9)));
  };

  try {
    double limit = 0;
    for (const PlayFile& file : files) {
      if (file.maxHz > 0) limit = limit > 0 ? std::min(limit, file.maxHz) : file.maxHz;
    }
    if (settings.frequency > 0 || limit > 0) setFrequency(settings.frequency > 0 ? settings.frequency : limit);

    const ChainRead chain = ReadChainIdcodes(port, files.front().devices.size());
    link->Flush();
    for (std::size_t i = 0; i < chain.idcodes.size(); ++i) {
      PlayDevice device;
      device.expected = files.front().devices[i];
      device.found = chain.idcodes[i];
      device.read = true;
      device.matches = ((device.found ^ device.expected.idcode) & kIdcodeCompareMask) == 0;
      outcome.devices.push_back(device);
    }
    std::string mismatch;
    for (const PlayFile& file : files) {
      const std::string found = Mismatch(file, chain);
      if (!found.empty()) mismatch += (mismatch.empty() ? "" : "\n") + found;
    }
    if (!mismatch.empty()) {
      outcome.status = 1;
      outcome.failure = mismatch + "\nnothing was played: no instruction was shifted into the chain";
    }

    for (std::size_t f = 0; outcome.status == 0 && f < files.size(); ++f) {
      const PlayFile& file = files[f];
      if (file.svf) {
        PlayRun& run = beginRun(file, "");
        SvfPlaySettings svfSettings;
        svfSettings.skipWaits = settings.skipWaits;
        svfSettings.setFrequency = setFrequency;
        svfSettings.warn = [&](const std::string& warning) {
          std::fprintf(stderr, "gadro play: warning: %s: %s\n", file.name.c_str(), warning.c_str());
        };
        SvfPlay player(port, svfSettings);
        const std::uint64_t clocksBefore = port.Clocks();
        // Each statement is played as the reader hands it on; the first that fails ends the reading.
        struct StatementFailed {};
        std::string error;
        std::size_t played = 0;
        StatementPlayer reading([&](const svf::Statement& statement) {
          step = "the statement at line " + std::to_string(statement.line);
          progress.Statement(statement.line, played++, file.svfStatements);
          if (!player.Play(statement, error)) throw StatementFailed{};
        });
        svf::Problems found(file.name);
        try {
          svf::ReadSvfFile(file.name, found, reading);
        } catch (const StatementFailed&) {
          run.exitCode = 1;
        }
        link->Flush();
        run.clocks = port.Clocks() - clocksBefore;
        if (!error.empty()) {
          run.finished = true;
          run.failure = file.name + ":" + error.substr(5);  // "line N: ..." as file:N: ...
        } else if (found.Count() > 0) {
          // The file is no longer the one checked before the play began.
          run.failure = found.Kept().front().ToString() + " (the file changed after it was checked; the play stopped there)";
        } else {
          run.finished = true;
        }
        endRun(run);
      } else {
        for (const std::string& action : settings.actions) {
          PlayRun& run = beginRun(file, action);
          std::size_t steps = 0;
          for (const stapl::ActionInfo& info : stapl::Actions(*file.program)) {
            if (info.name != action) continue;
            for (const stapl::ActionStep& s : info.steps) steps += s.kind == stapl::ActionStep::Kind::Optional ? 0 : 1;
          }
          std::size_t stepIndex = 0;
          stapl::PlayOptions options;
          options.action = action;
          options.skipWaits = settings.skipWaits;
          port.OnStep([&](const std::string& procedure) {
            step = "step " + procedure;
            if (settings.verbose) std::fprintf(stderr, "gadro play: %s, step %s\n", where.c_str(), procedure.c_str());
            progress.Step(procedure, stepIndex++, steps);
          });
          // A real device's waits are the file's own and may well pass the default wall-time
          // bound of a play; a play into a cable is stopped by SIGINT instead.
          stapl::PlayLimits limits;
          if (!settings.skipWaits) limits.seconds = std::numeric_limits<std::uint64_t>::max();
          const stapl::PlayResult result = stapl::Play(*file.program, options, port, limits);
          port.OnStep(nullptr);
          link->Flush();
          run.finished = !result.faulted;
          run.exitCode = result.exitCode;
          run.printed = result.printed;
          run.clocks = result.clocks;
          if (result.faulted) {
            run.failure = "stopped by a fault: " + result.fault.ToString();
          } else if (result.exitCode != 0) {
            run.failure = file.name + ": " + action + " ended with exit code " + std::to_string(result.exitCode) +
                          (result.printed.empty() ? "" : " (" + result.printed.back() + ")");
          }
          endRun(run);
          if (!run.Passed()) break;
        }
      }
      if (!outcome.runs.empty() && !outcome.runs.back().Passed()) {
        outcome.status = 1;
        outcome.failure = outcome.runs.back().failure;
        // A failed check leaves the TAP where the file stopped: Run-Test/Idle is where it waits.
        port.ReturnToIdle();
        link->Flush();
      }
    }
  } catch (const PlayStopped&) {
    progress.Finish();
    outcome.status = 1;
    outcome.stopSignal = stop.Signal();
    outcome.unfinishedStep = (where.empty() ? "" : where + ", ") + step;
    std::string ended;
    try {
      port.ReturnToIdle();
      link->Flush();
      ended = "the TAP is in Run-Test/Idle";
    } catch (const std::exception& problem) {
      ended = "the TAP could not be returned to Run-Test/Idle: " + std::string(problem.what());
    }
    outcome.failure = std::string("stopped by ") + (outcome.stopSignal == SIGTERM ? "SIGTERM" : "SIGINT") + " after " +
                      std::to_string(port.Clocks()) + " clocks: " + outcome.unfinishedStep + " was left unfinished; " +
                      ended;
    if (current != nullptr) endRun(*current);
  } catch (const std::exception& problem) {
    progress.Finish();
    outcome.status = 1;
    outcome.failure = (where.empty() ? "" : where + ", ") + step + ": " + problem.what() + " (after " +
                      std::to_string(port.Clocks()) + " clocks)";
    if (current != nullptr) {
      current->failure = outcome.failure;
      endRun(*current);
    }
  }
  outcome.clocks = port.Clocks();
  outcome.waitedSeconds = port.WaitedSeconds();
  outcome.bytesSent = link->BytesSent();
  outcome.bytesReceived = link->BytesReceived();
  outcome.seconds = SecondsSince(start);
  return outcome;
}

}  // namespace gadrotool
