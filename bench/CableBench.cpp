// The large design played through a cable into gadro-simdevice on loopback, waits skipped, over XVC
// and over remote_bitbang, beside the same PROGRAM then VERIFY into the device in process: its
// STAPL program by our player, and its SVF files (program, then verify) by the SVF play of `gadro
// play`. Wall time, clocks per second, bytes on the wire per clock, and the processor time of the
// player and of the device serving it, with their ratio (the device keeps up when it needs no more
// time than the player), and the device's whole time with the state files it writes once the
// player has left. One run each. And the small design's PROGRAM with its waits really waited, as a
// real device takes it: its wall time beside the waits the program asks for.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Cable.h"
#include "CablePort.h"
#include "FlashDevice.h"
#include "LargeDesign.h"
#include "Options.h"
#include "PlaySession.h"
#include "SimDevice.h"
#include "SimJtagPort.h"
#include "StaplPlayer.h"
#include "TapController.h"

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::path(GADRO_BINARY_DIR) / "bench" / "cable";
const char* const kActions[] = {"PROGRAM", "VERIFY"};
// The SVF files in the order a user plays them: program (with its erase and verify), then verify.
const char* const kSvfSuffixes[] = {"_EPV.SVF", "_V.SVF"};

LargeDesign& Large() {
  static LargeDesign design = MakeLargeDesign(kWork / "design", "");
  return design;
}

double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What one play through a cable did.
struct CablePlay {
  std::uint64_t clocks = 0;
  std::uint64_t bytes = 0;  // both ways
  std::string failure;      // empty when every action or file passed
};

// Fails the play unless every action exited 0; their clocks otherwise.
void TakeResults(const std::vector<stapl::PlayResult>& results, CablePlay& play) {
  for (const stapl::PlayResult& result : results) {
    if (result.faulted || result.exitCode != 0) {
      play.failure = result.faulted ? result.fault.ToString() : "exit code " + std::to_string(result.exitCode);
      return;
    }
    play.clocks += result.clocks;
  }
}

void SetCounters(benchmark::State& state, std::uint64_t clocks, double seconds) {
  state.counters["clocks"] = static_cast<double>(clocks);
  state.counters["wall_s"] = seconds;
  state.counters["clocks_per_s"] = static_cast<double>(clocks) / seconds;
}

void BM_ProgramVerifyInProcess(benchmark::State& state) {
  LargeDesign& design = Large();
  if (!design.error.empty()) {
    state.SkipWithError(design.error.c_str());
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    simdevice::FlashDevice device(design.config);
    std::vector<stapl::PlayResult> results;
    for (const char* action : kActions) {
      simdevice::TapController tap(device);
      simdevice::SimJtagPort port(tap);
      results.push_back(stapl::Play(*design.program, {action, {}, {}, true}, port));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CablePlay play;
    TakeResults(results, play);
    if (!play.failure.empty()) {
      state.SkipWithError(play.failure.c_str());
      return;
    }
    SetCounters(state, play.clocks, seconds);
  }
}

// The STAPL program's PROGRAM then VERIFY by our player on the cable library's JTAG port.
CablePlay PlayStapl(const std::string& cableString) {
  CablePlay play;
  std::vector<stapl::PlayResult> results;
  try {
    std::unique_ptr<cable::Cable> cable = cable::OpenCable(cableString, std::chrono::seconds(30));
    cable::CablePort jtag(*cable);
    for (const char* action : kActions) results.push_back(stapl::Play(*Large().program, {action, {}, {}, true}, jtag));
    cable->Flush();
    play.bytes = cable->BytesSent() + cable->BytesReceived();
  } catch (const cable::CableError& error) {
    play.failure = error.what();
    return play;
  }
  TakeResults(results, play);
  return play;
}

// The SVF files as `gadro play FILE... --cable CABLE --skip-waits` reads and checks them before it
// opens the cable (once, before the device starts; not timed).
const std::vector<gadrotool::PlayFile>& SvfFiles(std::string& error) {
  static std::vector<gadrotool::PlayFile> files;
  static std::string problems;
  if (files.empty() && problems.empty()) {
    for (const char* suffix : kSvfSuffixes) {
      files.emplace_back();
      std::vector<stapl::Diagnostic> found;
      if (!gadrotool::ReadPlayFile(Large().stapl.string() + suffix, files.back(), found)) {
        for (const stapl::Diagnostic& problem : found) problems += problem.ToString() + "\n";
        if (problems.empty()) problems = "cannot read " + Large().stapl.string() + suffix;
      }
    }
  }
  error = problems;
  return files;
}

CablePlay PlaySvf(const std::string& cableString) {
  CablePlay play;
  std::string error;
  const std::vector<gadrotool::PlayFile>& files = SvfFiles(error);
  if (!error.empty()) {
    play.failure = error;
    return play;
  }
  gadrotool::PlaySettings settings;
  settings.cable = cableString;
  settings.skipWaits = true;
  settings.timeoutMs = 30000;
  const gadrotool::PlayOutcome outcome = gadrotool::Play(files, settings);
  play.clocks = outcome.clocks;
  play.bytes = outcome.bytesSent + outcome.bytesReceived;
  if (outcome.status != 0) play.failure = outcome.failure;
  return play;
}

enum class Format { kStapl, kSvf };

void BM_ProgramVerifyOverCable(benchmark::State& state, const std::string& protocol, Format format) {
  LargeDesign& design = Large();
  std::string error = design.error;
  if (error.empty() && format == Format::kSvf) SvfFiles(error);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::function<CablePlay(const std::string&)> player = format == Format::kSvf ? PlaySvf : PlayStapl;
  SimDeviceOptions options;
  options.deviceData = design.deviceData;
  options.family = design.family;
  options.protocol = protocol;
  const fs::path scratch = kWork / protocol;
  fs::create_directories(scratch);
  for (auto _ : state) {
    CablePlay play;
    double seconds = 0, playerSeconds = 0;
    const SimSession session = RunOnSimDevice(GADRO_SIMDEVICE, options, scratch, [&](const std::string& port) {
      const auto start = std::chrono::steady_clock::now();
      const double processStart = ProcessSeconds();
      play = player(protocol + ":127.0.0.1:" + port);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      playerSeconds = ProcessSeconds() - processStart;
      return CommandResult{play.failure.empty() ? 0 : 1, play.failure};
    });
    if (!play.failure.empty() || !session.failure.empty() || session.deviceExit != 0) {
      const std::string why = play.failure + session.failure + " device exit " + std::to_string(session.deviceExit) +
                              " " + session.deviceLog;
      state.SkipWithError(why.c_str());
      break;
    }
    SetCounters(state, play.clocks, seconds);
    state.counters["bytes_per_clock"] = static_cast<double>(play.bytes) / static_cast<double>(play.clocks);
    // The device's time serving the clocks, and its whole time with the state files it writes after.
    state.counters["player_cpu_s"] = playerSeconds;
    state.counters["device_cpu_s"] = session.deviceSessionCpuSeconds;
    state.counters["device_per_player_cpu"] = session.deviceSessionCpuSeconds / playerSeconds;
    state.counters["device_with_state_cpu_s"] = session.deviceCpuSeconds;
  }
  fs::remove_all(scratch);  // the device's state file holds the design's keys
}

// The small design, whose PROGRAM is played with its waits really waited.
struct SmallDesign {
  fs::path stapl;
  fs::path deviceData;
  std::string family = "ORVANE";
  double waitSeconds = 0;  // the waits its PROGRAM asks for
  std::string error;
};

// The waits a play asks for, summed instead of waited.
class WaitCountingPort : public simdevice::SimJtagPort {
 public:
  using SimJtagPort::SimJtagPort;
  void Delay(std::uint64_t microseconds) override { waited += microseconds; }
  std::uint64_t waited = 0;
};

const SmallDesign& Small() {
  static const SmallDesign design = [] {
    SmallDesign d;
    const fs::path work = kWork / "small";
    fs::create_directories(work);
    d.stapl = work / "small.stp";
    d.deviceData = fs::path(GADRO_SOURCE_DIR) / "examples" / "devicedata" / "ddf" / "KQ4T2F6.ddf";
    const fs::path job = fs::path(GADRO_SOURCE_DIR) / "examples" / "designs" / "small" / "job.toml";
    const CommandResult generated = RunCommand(std::string(GADRO_BINARY_DIR) + "/tools/gadro generate " +
                                               Quote(job.string()) + " -o " + Quote(d.stapl.string()));
    if (generated.exitCode != 0) {
      d.error = "gadro generate: " + generated.out;
      return d;
    }
    std::vector<stapl::Diagnostic> problems;
    const auto program = stapl::LoadFile(d.stapl, problems);
    simdevice::Options options;
    options.deviceData = d.deviceData.string();
    options.family = d.family;
    simdevice::DeviceConfig config;
    if (!program || !simdevice::LoadDeviceConfig(options, config, d.error)) {
      if (d.error.empty()) d.error = "the small design's STAPL file is refused";
      return d;
    }
    simdevice::FlashDevice device(config);
    simdevice::TapController tap(device);
    WaitCountingPort port(tap);
    const stapl::PlayResult result = stapl::Play(*program, {"PROGRAM", {}, {}, false}, port);
    if (result.faulted || result.exitCode != 0) d.error = "the small design's PROGRAM fails in process";
    d.waitSeconds = static_cast<double>(port.waited) / 1e6;
    return d;
  }();
  return design;
}

// The small design's PROGRAM as `gadro play FILE --cable CABLE` plays it into a real device, its
// waits waited: the wall time against the waits the program asks for (at most 1 s more).
void BM_SmallProgramRealWaits(benchmark::State& state, const std::string& protocol) {
  const SmallDesign& design = Small();
  gadrotool::PlayFile file;
  std::vector<stapl::Diagnostic> problems;
  if (design.error.empty() && !gadrotool::ReadPlayFile(design.stapl.string(), file, problems)) {
    state.SkipWithError(problems.empty() ? "cannot read the small design" : problems.front().ToString().c_str());
    return;
  }
  if (!design.error.empty()) {
    state.SkipWithError(design.error.c_str());
    return;
  }
  std::vector<gadrotool::PlayFile> files;
  files.push_back(std::move(file));
  SimDeviceOptions options;
  options.deviceData = design.deviceData;
  options.family = design.family;
  options.protocol = protocol;
  const fs::path scratch = kWork / ("small_" + protocol);
  fs::create_directories(scratch);
  for (auto _ : state) {
    gadrotool::PlayOutcome outcome;
    const SimSession session = RunOnSimDevice(GADRO_SIMDEVICE, options, scratch, [&](const std::string& port) {
      gadrotool::PlaySettings settings;
      settings.cable = protocol + ":127.0.0.1:" + port;
      settings.actions = {"PROGRAM"};
      outcome = gadrotool::Play(files, settings);
      return CommandResult{outcome.status, outcome.failure};
    });
    if (outcome.status != 0 || !session.failure.empty() || session.deviceExit != 0) {
      const std::string why = outcome.failure + session.failure + " device exit " + std::to_string(session.deviceExit);
      state.SkipWithError(why.c_str());
      break;
    }
    state.counters["wall_s"] = outcome.seconds;
    state.counters["file_waits_s"] = design.waitSeconds;
    state.counters["over_waits_s"] = outcome.seconds - design.waitSeconds;
    state.counters["clocks"] = static_cast<double>(outcome.clocks);
  }
  fs::remove_all(scratch);
}

}  // namespace

BENCHMARK(BM_ProgramVerifyInProcess)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProgramVerifyOverCable, stapl_xvc, std::string("xvc"), Format::kStapl)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ProgramVerifyOverCable, stapl_remote_bitbang, std::string("remote_bitbang"), Format::kStapl)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ProgramVerifyOverCable, svf_xvc, std::string("xvc"), Format::kSvf)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ProgramVerifyOverCable, svf_remote_bitbang, std::string("remote_bitbang"), Format::kSvf)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_CAPTURE(BM_SmallProgramRealWaits, xvc, std::string("xvc"))->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_SmallProgramRealWaits, remote_bitbang, std::string("remote_bitbang"))
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
