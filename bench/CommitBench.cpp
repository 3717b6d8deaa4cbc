// What syncing the commit costs: the large die generated into a staging folder and committed to its
// final names, with the files and folders synced (as the gadro command does) and without, side by
// side in one run. At the end the ratio of the medians is printed. examples/designs/large/large.dat
// must have been generated first (see the job file there).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CommitRecord.h"
#include "LargeDie.h"
#include "StagedOutput.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroGeneratorInterface.h"

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::temp_directory_path() / "gadro-commit-bench";

// Arg 1: synced; 0: not.
void BM_GenerateAndCommitLargeDie(benchmark::State& state) {
  if (!ConfigureLargeDie()) {
    state.SkipWithError("the die settings could not be loaded");
    return;
  }
  const bool synced = state.range(0) != 0;
  gadrotool::SetSyncing(synced);
  const fs::path output = kWork / (synced ? "synced" : "unsynced") / "large.stp";
  for (auto _ : state) {
    gadrotool::StagedOutput staged(output, 10);
    const GadroParameterData record = LargeDieRecord(staged.StagedPath());
    GadroGeneratorInterface generator;
    if (generator.GenerateProgramFile(&record) != GadroErrorCode::eSuccess) {
      state.SkipWithError("the generation failed");
      break;
    }
    staged.Commit();
  }
  gadrotool::SetSyncing(true);
}

class MedianRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      if (run.run_name.args == "1") m_synced = run.GetAdjustedRealTime();
      if (run.run_name.args == "0") m_unsynced = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    if (m_synced > 0 && m_unsynced > 0) {
      std::printf("synced / not synced, medians of the real time: %.1f ms / %.1f ms = %.3f\n", m_synced, m_unsynced,
                  m_synced / m_unsynced);
    }
  }

 private:
  double m_synced = 0;
  double m_unsynced = 0;
};

}  // namespace

BENCHMARK(BM_GenerateAndCommitLargeDie)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  fs::remove_all(kWork);
  return 0;
}
