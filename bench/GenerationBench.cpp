// The whole generation of the large die (examples/designs/large: 3,000 rows of 30 tiles, STAPL and
// two SVF files, about 94 MB) through the exported generator interface under the host
// configuration the gadro command loads for its job, side by side with a plain copy of the same
// three files. Both write over their files of the previous iteration. At the end the ratio of the
// medians of the two is printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gadro/GadroErrorCode.h"
#include "gadro/GadroGeneratorInterface.h"
#include "LargeDie.h"

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::temp_directory_path() / "gadro-generation-bench";
const fs::path kGenerated = kWork / "generated" / "large.stp";
const fs::path kCopies = kWork / "copies";

std::vector<fs::path> GeneratedFiles() {
  return {kGenerated, kGenerated.string() + "_EPV.SVF", kGenerated.string() + "_V.SVF"};
}

std::uintmax_t TotalSize(const std::vector<fs::path>& files) {
  std::uintmax_t bytes = 0;
  for (const fs::path& file : files) bytes += fs::file_size(file);
  return bytes;
}

void BM_GenerateLargeDie(benchmark::State& state) {
  fs::create_directories(kGenerated.parent_path());
  if (!ConfigureLargeDie()) {
    state.SkipWithError("the die settings could not be loaded");
    return;
  }
  const GadroParameterData record = LargeDieRecord(kGenerated);
  for (auto _ : state) {
    GadroGeneratorInterface generator;
    if (generator.GenerateProgramFile(&record) != GadroErrorCode::eSuccess) {
      state.SkipWithError("the generation failed");
      return;
    }
  }
  const std::uintmax_t bytes = TotalSize(GeneratedFiles());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

// The yardstick: the generated files copied as they are.
void BM_CopyOutputs(benchmark::State& state) {
  const std::vector<fs::path> files = GeneratedFiles();
  std::error_code missing;
  if (!fs::exists(files.front(), missing)) {
    state.SkipWithError("no generated files to copy: run BM_GenerateLargeDie first");
    return;
  }
  fs::create_directories(kCopies);
  for (auto _ : state) {
    for (const fs::path& file : files) {
      fs::copy_file(file, kCopies / file.filename(), fs::copy_options::overwrite_existing);
    }
  }
  const std::uintmax_t bytes = TotalSize(files);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

// The console output, and the median real times of the two benchmarks for their ratio.
class MedianRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      if (name == "BM_GenerateLargeDie") m_generation = run.GetAdjustedRealTime();
      if (name == "BM_CopyOutputs") m_copy = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    if (m_generation > 0 && m_copy > 0) {
      std::printf("generation / copy, medians of the real time: %.2f ms / %.2f ms = %.2f\n", m_generation, m_copy,
                  m_generation / m_copy);
    }
  }

 private:
  double m_generation = 0;
  double m_copy = 0;
};

}  // namespace

BENCHMARK(BM_GenerateLargeDie)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);
BENCHMARK(BM_CopyOutputs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  fs::remove_all(kWork);
  return 0;
}
