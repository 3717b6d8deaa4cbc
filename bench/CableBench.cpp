// The large design's PROGRAM then VERIFY played by our STAPL player through a cable into
// gadro-simdevice on loopback, waits skipped, over XVC and over remote_bitbang, beside the same
// two actions into the device in process: wall time, clocks per second, bytes on the wire per
// clock, and the processor time of the player and of the device (the device keeps up when it needs
// no more time than the player). One run each.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Cable.h"
#include "CablePort.h"
#include "FlashDevice.h"
#include "LargeDesign.h"
#include "SimDevice.h"
#include "SimJtagPort.h"
#include "StaplPlayer.h"
#include "TapController.h"

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::path(GADRO_BINARY_DIR) / "bench" / "cable";
const char* const kActions[] = {"PROGRAM", "VERIFY"};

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

// Fails the benchmark unless every action exited 0; their clocks otherwise.
bool AllPassed(benchmark::State& state, const std::vector<stapl::PlayResult>& results, std::uint64_t& clocks) {
  clocks = 0;
  for (const stapl::PlayResult& result : results) {
    if (result.faulted || result.exitCode != 0) {
      const std::string why = result.faulted ? result.fault.ToString() : "exit code " + std::to_string(result.exitCode);
      state.SkipWithError(why.c_str());
      return false;
    }
    clocks += result.clocks;
  }
  return true;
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
    std::uint64_t clocks = 0;
    if (!AllPassed(state, results, clocks)) return;
    SetCounters(state, clocks, seconds);
  }
}

void BM_ProgramVerifyOverCable(benchmark::State& state, const std::string& protocol) {
  LargeDesign& design = Large();
  if (!design.error.empty()) {
    state.SkipWithError(design.error.c_str());
    return;
  }
  SimDeviceOptions options;
  options.deviceData = design.deviceData;
  options.family = design.family;
  options.protocol = protocol;
  const fs::path scratch = kWork / protocol;
  fs::create_directories(scratch);
  for (auto _ : state) {
    std::vector<stapl::PlayResult> results;
    std::string failure;
    double seconds = 0, playerSeconds = 0;
    std::uint64_t bytes = 0;
    const SimSession session = RunOnSimDevice(GADRO_SIMDEVICE, options, scratch, [&](const std::string& port) {
      const auto start = std::chrono::steady_clock::now();
      const double processStart = ProcessSeconds();
      try {
        std::unique_ptr<cable::Cable> cable = cable::OpenCable(protocol + ":127.0.0.1:" + port, std::chrono::seconds(30));
        cable::CablePort jtag(*cable);
        for (const char* action : kActions) results.push_back(stapl::Play(*design.program, {action, {}, {}, true}, jtag));
        cable->Flush();
        bytes = cable->BytesSent() + cable->BytesReceived();
      } catch (const cable::CableError& error) {
        failure = error.what();
      }
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      playerSeconds = ProcessSeconds() - processStart;
      return CommandResult{failure.empty() ? 0 : 1, failure};
    });
    if (!failure.empty() || !session.failure.empty() || session.deviceExit != 0) {
      const std::string why = failure + session.failure + " device exit " + std::to_string(session.deviceExit) + " " +
                              session.deviceLog;
      state.SkipWithError(why.c_str());
      return;
    }
    std::uint64_t clocks = 0;
    if (!AllPassed(state, results, clocks)) return;
    SetCounters(state, clocks, seconds);
    state.counters["bytes_per_clock"] = static_cast<double>(bytes) / static_cast<double>(clocks);
    state.counters["player_cpu_s"] = playerSeconds;
    state.counters["device_cpu_s"] = session.deviceCpuSeconds;
  }
  fs::remove_all(scratch);  // the device's state file holds the design's keys
}

}  // namespace

BENCHMARK(BM_ProgramVerifyInProcess)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProgramVerifyOverCable, xvc, std::string("xvc"))->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ProgramVerifyOverCable, remote_bitbang, std::string("remote_bitbang"))
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
