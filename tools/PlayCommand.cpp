// gadro play FILE... --cable CABLE: programs real devices through a JTAG cable server with our
// STAPL player (the actions given, in order) or our SVF reader (each file in order), over one
// connection, after the chain's IDCODEs have been compared with the files'.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "CommandOutcome.h"
#include "Commands.h"
#include "ErrorRecord.h"
#include "Json.h"
#include "PlayLink.h"
#include "PlaySession.h"
#include "RunReport.h"
#include "Verbosity.h"

namespace {

struct PlayCommandOptions {
  std::vector<std::string> files;
  std::string cable;
  std::vector<std::string> actions;
  double frequency = 0;
  bool skipWaits = false;
  std::string dmkFile;
  bool json = false;
  bool quiet = false;
};

const char* const kSkipWaitsWarning =
    "gadro play: warning: --skip-waits: the files' WAIT and RUNTEST times are not waited; this is for simulated "
    "devices only, a real device is left unprogrammed or damaged\n";

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

gadrotool::Json RunJson(const gadrotool::PlayRun& run) {
  using gadrotool::Json;
  Json printed = Json::Array();
  for (const std::string& line : run.printed) printed.Push(line);
  return Json::Object()
      .Set("file", run.file)
      .Set("format", run.format)
      .Set("action", run.action.empty() ? Json() : Json(run.action))
      .Set("finished", run.finished)
      .Set("exit_code", run.exitCode)
      .Set("passed", run.Passed())
      .Set("failure", run.failure.empty() ? Json() : Json(run.failure))
      .Set("printed", printed)
      .Set("clocks", run.clocks)
      .Set("waited_seconds", Json::Decimal(run.waitedSeconds, 3))
      .Set("seconds", Json::Decimal(run.seconds, 3));
}

// A device passes when it matched and every run into the chain passed.
std::string DeviceResult(const gadrotool::PlayDevice& device, const gadrotool::PlayOutcome& outcome) {
  if (!device.read) return "not read";
  if (!device.matches) return "IDCODE mismatch";
  if (outcome.runs.empty()) return "not played";
  return outcome.status == 0 ? "passed" : "failed";
}

gadrotool::Json OutcomeJson(const gadrotool::PlayOutcome& outcome, const PlayCommandOptions& options) {
  using gadrotool::Json;
  Json devices = Json::Array();
  for (std::size_t i = 0; i < outcome.devices.size(); ++i) {
    const gadrotool::PlayDevice& device = outcome.devices[i];
    devices.Push(Json::Object()
                     .Set("position", i + 1)
                     .Set("name", device.expected.name.empty() ? Json() : Json(device.expected.name))
                     .Set("expected_idcode", gadrotool::IdcodeHex(device.expected.idcode))
                     .Set("idcode", device.read ? Json(gadrotool::IdcodeHex(device.found)) : Json())
                     .Set("result", DeviceResult(device, outcome)));
  }
  Json runs = Json::Array();
  for (const gadrotool::PlayRun& run : outcome.runs) runs.Push(RunJson(run));
  const gadrotool::PlayRun* last = outcome.runs.empty() ? nullptr : &outcome.runs.back();
  Json document = gadrotool::RunDocument("play", outcome.status == 0, outcome.status);
  if (!gadrotool::ReportedErrors().empty()) document.Set("errors", gadrotool::ErrorsJson(gadrotool::ReportedErrors()));
  return document.Set("cable", options.cable)
      .Set("action", last == nullptr || last->action.empty() ? Json() : Json(last->action))
      .Set("exit_code", last == nullptr ? Json() : Json(last->exitCode))
      .Set("failure", outcome.failure.empty() ? Json() : Json(outcome.failure))
      .Set("unfinished_step", outcome.unfinishedStep.empty() ? Json() : Json(outcome.unfinishedStep))
      .Set("skip_waits", options.skipWaits)
      .Set("frequency_hz", outcome.frequencyHz == 0 ? Json() : Json(outcome.frequencyHz))
      .Set("clocks", outcome.clocks)
      .Set("waited_seconds", Json::Decimal(outcome.waitedSeconds, 3))
      .Set("cable_bytes", Json::Object().Set("sent", outcome.bytesSent).Set("received", outcome.bytesReceived))
      .Set("seconds", Json::Decimal(outcome.seconds, 3))
      .Set("devices", devices)
      .Set("runs", runs);
}

void PrintOutcome(const gadrotool::PlayOutcome& outcome) {
  for (std::size_t i = 0; i < outcome.devices.size(); ++i) {
    const gadrotool::PlayDevice& device = outcome.devices[i];
    const std::string name = device.expected.name.empty() ? "" : " (" + device.expected.name + ")";
    const std::string expected = device.matches ? "as the files expect" : "the files expect " + gadrotool::IdcodeHex(device.expected.idcode);
    std::printf("device %zu%s: IDCODE %s, %s\n", i + 1, name.c_str(), gadrotool::IdcodeHex(device.found).c_str(),
                expected.c_str());
  }
  for (const gadrotool::PlayRun& run : outcome.runs) {
    const std::string what = run.file + (run.action.empty() ? "" : ": " + run.action);
    std::string result = run.format == "STAPL" ? "exit code " + std::to_string(run.exitCode) : run.exitCode == 0 ? "played" : "failed";
    if (!run.finished) result = "not finished";
    std::printf("%s: %s, %llu clocks, %s s waited, %s s\n", what.c_str(), result.c_str(),
                static_cast<unsigned long long>(run.clocks), Seconds(run.waitedSeconds).c_str(), Seconds(run.seconds).c_str());
    for (const std::string& line : run.printed) std::printf("  | %s\n", line.c_str());
  }
  std::printf("%s: %llu clocks, %s s waited, cable %llu bytes sent and %llu received, %s s%s\n",
              outcome.status == 0 ? "passed" : "failed", static_cast<unsigned long long>(outcome.clocks),
              Seconds(outcome.waitedSeconds).c_str(), static_cast<unsigned long long>(outcome.bytesSent),
              static_cast<unsigned long long>(outcome.bytesReceived), Seconds(outcome.seconds).c_str(),
              outcome.frequencyHz == 0 ? "" : (", TCK " + std::to_string(outcome.frequencyHz) + " Hz").c_str());
}

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

gadrotool::CommandOutcome RunPlay(PlayCommandOptions options) {
  try {
    std::string error;
    if (!gadrotool::IsCableString(options.cable, error)) throw UsageError(error);
    if (!options.dmkFile.empty()) {
      throw UsageError("--dmk-file: a real device holds its design key itself and the files carry every key they "
                       "program; give the key file to the simulated device (gadro-simdevice --dmk-file)");
    }
    const bool actionsGiven = !options.actions.empty();
    if (!actionsGiven) options.actions.push_back("PROGRAM");
    std::vector<gadrotool::PlayFile> files(options.files.size());
    bool readable = true;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
      std::vector<stapl::Diagnostic> problems;
      if (!gadrotool::ReadPlayFile(options.files[i], files[i], problems)) {
        for (const stapl::Diagnostic& problem : problems) {
          std::fprintf(stderr, "%s\n", problem.ToString().c_str());
          gadrotool::KeepError({"check", "", problem.file, static_cast<std::uint32_t>(std::max(problem.line, 0)), 0, "",
                                problem.rule, problem.message});
        }
        std::fprintf(stderr, "gadro play: %s: not played (%zu problem%s)\n", options.files[i].c_str(), problems.size(),
                     problems.size() == 1 ? "" : "s");
        readable = false;
      }
    }
    if (!readable) return gadrotool::Failed(gadrotool::kExitRunFailed);
    double limit = 0;
    if (actionsGiven && std::all_of(files.begin(), files.end(), [](const gadrotool::PlayFile& f) { return f.svf; }))
      throw UsageError("--action: SVF files have no actions; every file given is SVF");
    for (const gadrotool::PlayFile& file : files) {
      if (file.svf) continue;
      for (const std::string& action : options.actions) {
        bool found = false;
        std::string names;
        for (const stapl::ActionInfo& info : stapl::Actions(*file.program)) {
          found = found || info.name == action;
          names += (names.empty() ? "" : ", ") + info.name;
        }
        if (!found) throw UsageError(file.name + ": no ACTION " + action + " (the file has " + names + ")");
      }
    }
    for (const gadrotool::PlayFile& file : files) {
      if (file.devices.empty()) {
        return gadrotool::Failed(gadrotool::kExitRunFailed, "gadro play: ",
                                 {"play", "", file.name, 0, 0, "", "",
                                  std::string(file.svf ? "no '! IDCODE:' header line" : "no IDCODE note (nor IDCODE_DEV notes)") +
                                      ", so the chain cannot be checked before programming; not played"});
      }
      if (file.maxHz > 0) limit = limit > 0 ? std::min(limit, file.maxHz) : file.maxHz;
    }
    if (options.frequency > 0 && limit > 0 && options.frequency > limit) {
      char text[160];
      std::snprintf(text, sizeof text, "--frequency %.0f: faster than the %.0f Hz the files allow (their MAX_FREQ)",
                    options.frequency, limit);
      throw UsageError(text);
    }
    if (options.skipWaits) std::fputs(kSkipWaitsWarning, stderr);

    gadrotool::PlaySettings settings;
    settings.cable = options.cable;
    settings.actions = options.actions;
    settings.frequency = options.frequency;
    settings.skipWaits = options.skipWaits;
    settings.verbose = gadrotool::Verbose();
    settings.progress = !options.quiet && !settings.verbose && isatty(STDERR_FILENO) != 0;
    const gadrotool::PlayOutcome outcome = gadrotool::Play(files, settings);
    gadrotool::CommandOutcome ended = gadrotool::Failed(outcome.status);
    if (!outcome.failure.empty()) {
      ended = gadrotool::Failed(outcome.status, "gadro play: ", {"play", "", "", 0, 0, "", "", outcome.failure});
    }
    if (options.json) {
      // Built once main has kept the failure: the document's errors hold it.
      ended.document = [outcome, options] { return OutcomeJson(outcome, options); };
    } else if (!options.quiet) {
      PrintOutcome(outcome);
    }
    return ended;
  } catch (const UsageError& problem) {
    return gadrotool::Failed(gadrotool::kExitInvalid, "gadro play: ", {"play", "", "", 0, 0, "", "", problem.what()});
  }
}

}  // namespace

Command AddPlayCommand(CLI::App& app) {
  auto options = std::make_shared<PlayCommandOptions>();
  CLI::App* command = app.add_subcommand("play", "Program devices through a JTAG cable with STAPL programs or SVF files");
  command->footer(
      "A file named *.svf (any case) is played as SVF, any other as a STAPL program. Before anything\n"
      "is shifted that could program, the chain's IDCODEs are read and compared with the files'.\n"
      "CABLE: xvc:HOST:PORT (Xilinx Virtual Cable) or remote_bitbang:HOST:PORT; see docs/command-line.md.\n"
      "Exit status: 0 every action and file passed, 1 a play failed (an IDCODE mismatch, a STAPL exit\n"
      "code other than 0, a TDO mismatch, a cable fault, a stop by SIGINT or SIGTERM), 2 invalid options.");
  command->add_option("files", options->files, "STAPL programs or SVF files, played in order")->required();
  command->add_option("--cable", options->cable, "The cable server: xvc:HOST:PORT or remote_bitbang:HOST:PORT")->required();
  command->add_option("--action", options->actions,
                      "ACTION of each STAPL program to play; repeat for several, played in order (default: PROGRAM)")
      ->allow_extra_args(false);
  command->add_option("--frequency", options->frequency, "TCK rate in HZ, at most the files' own (default: the files' rate)")
      ->check(CLI::PositiveNumber);
  command->add_flag("--skip-waits", options->skipWaits,
                    "Clock the waits' cycles but do not wait their times: for simulated devices only");
  command->add_option("--dmk-file", options->dmkFile, "Refused: a real device holds its design key itself");
  command->add_flag("--json", options->json, "Print one JSON document on standard output at the end");
  return {command, [options] {
            options->quiet = gadrotool::Quiet();
            gadrotool::CommandOutcome outcome = RunPlay(*options);
            outcome.json = options->json;
            return outcome;
          }};
}
