// PROGRAM of the large design (3,000 map rows of 30 tiles) played by our STAPL player into the
// simulated device in process, waits skipped: the player's own speed, about 26 million clocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "FlashDevice.h"
#include "Options.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "SimJtagPort.h"
#include "StaplPlayer.h"
#include "TapController.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = GADRO_SOURCE_DIR;
const fs::path kWork = fs::path(GADRO_BINARY_DIR) / "bench" / "stapl_play";

// The large design's core data and STAPL file, made once per run.
struct LargeDesign {
  decltype(stapl::LoadFile(std::declval<const fs::path&>(), std::declval<std::vector<stapl::Diagnostic>&>())) program;
  simdevice::DeviceConfig config;
  std::string error;
};

LargeDesign& Large() {
  static LargeDesign design = [] {
    LargeDesign d;
    fs::create_directories(kWork);
    const fs::path core = kWork / "large.dat";
    const CommandResult made = RunCommand("python3 " + Quote((kSource / "examples" / "generate_core.py").string()) +
                                          " --rows 3000 --tiles 30 --seed 2 -o " + Quote(core.string()));
    if (made.exitCode != 0) {
      d.error = "generate_core.py: " + made.out;
      return d;
    }
    // The sample job, with its paths taken from the sample's folder and the core data made here.
    std::string job = ReadWholeFile(kSource / "examples" / "designs" / "large" / "job.toml");
    const std::string bundle = "bundle = \"../../devicedata\"", file = "file = \"large.dat\"";
    job.replace(job.find(bundle), bundle.size(), "bundle = \"" + (kSource / "examples" / "devicedata").string() + "\"");
    job.replace(job.find(file), file.size(), "file = \"" + core.string() + "\"");
    std::ofstream(kWork / "job.toml") << job;
    const fs::path stapl = kWork / "large.stp";
    const CommandResult generated = RunCommand(std::string(GADRO_BINARY_DIR) + "/tools/gadro generate " +
                                               Quote((kWork / "job.toml").string()) + " -o " +
                                               Quote(stapl.string()) + " --options VERIFICATION");
    if (generated.exitCode != 0) {
      d.error = "gadro generate: " + generated.out;
      return d;
    }
    std::vector<stapl::Diagnostic> diagnostics;
    d.program = stapl::LoadFile(stapl, diagnostics);
    if (!d.program) {
      d.error = "the large design's STAPL file is refused:";
      for (const stapl::Diagnostic& diagnostic : diagnostics) d.error += " " + diagnostic.ToString();
      return d;
    }
    simdevice::Options options;
    options.deviceData = (kSource / "examples" / "devicedata" / "ddf" / "KQ90T30F8.ddf").string();
    options.family = "ORVANE";
    if (!simdevice::LoadDeviceConfig(options, d.config, d.error)) return d;
    return d;
  }();
  return design;
}

void BM_StaplProgramLargeDesign(benchmark::State& state) {
  LargeDesign& design = Large();
  if (!design.program) {
    state.SkipWithError(design.error.c_str());
    return;
  }
  stapl::PlayOptions options;
  options.action = "PROGRAM";
  options.skipWaits = true;
  std::uint64_t clocks = 0;
  int exitCode = 0;
  for (auto _ : state) {
    simdevice::FlashDevice device(design.config);
    simdevice::TapController tap(device);
    simdevice::SimJtagPort port(tap);
    const stapl::PlayResult result = stapl::Play(*design.program, options, port);
    if (result.faulted) {
      state.SkipWithError(result.fault.ToString().c_str());
      return;
    }
    clocks = result.clocks;
    exitCode = result.exitCode;
  }
  state.counters["clocks"] = static_cast<double>(clocks);
  state.counters["exit_code"] = exitCode;
  state.counters["clocks_per_s"] =
      benchmark::Counter(static_cast<double>(clocks) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_StaplProgramLargeDesign)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
