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
#include "LargeDesign.h"
#include "SimJtagPort.h"
#include "StaplPlayer.h"
#include "TapController.h"

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::path(GADRO_BINARY_DIR) / "bench" / "stapl_play";

LargeDesign& Large() {
  static LargeDesign design = MakeLargeDesign(kWork, "VERIFICATION");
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
