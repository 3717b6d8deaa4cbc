// The gadro command as whole processes on the large die (KQ90T30F8, 30 tiles a row, SVF on), each
// figure side by side with its yardstick in the same run:
// - BM_GenerateAgainstCopy: gadro generate of the 3,000 rows into a fresh folder, alternating with
//   `cp` of its three files (about 96 MB) into a fresh folder; the medians of the pairs, their
//   ratio, and the command's peak resident size.
// - BM_GenerateGrowth: the same die with 1,000, 2,000 and 3,000 rows (a scratch bundle and core
//   data for each), the three in turn in each round: per row count the median time and the peak
//   resident size, both per row and as the cost of each row added since the count before; growth
//   is linear when the rows added 1,000 to 2,000 and 2,000 to 3,000 cost the same within 10%.
// - BM_CheckStapl: gadro check of the 3,000-row STAPL file; its peak resident size above that of
//   the command doing nothing (gadro --version) against the file's size plus its declared arrays.
// The figures are printed as a table at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "LargeJob.h"

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::path(GADRO_BINARY_DIR) / "bench" / "command";
const std::string kGadro = std::string(GADRO_BINARY_DIR) + "/tools/gadro";
constexpr int kPairs = 9;
constexpr int kGrowthRounds = 7;
const std::vector<int> kGrowthRows = {1000, 2000, 3000};

const char* const kSuffixes[] = {"", "_EPV.SVF", "_V.SVF"};

struct Job {
  fs::path job;
  fs::path stapl;  // its files made once, in the job's folder
  std::string error;
};

// The job of the die with rows rows, its files generated once.
const Job& JobOf(int rows) {
  static std::map<int, Job> jobs;
  auto found = jobs.find(rows);
  if (found != jobs.end()) return found->second;
  Job& job = jobs[rows];
  const fs::path work = kWork / ("rows" + std::to_string(rows));
  const LargeJob made = MakeLargeJob(work, rows);
  job.error = made.error;
  job.job = made.job;
  job.stapl = work / "files" / "large.stp";
  if (job.error.empty() && RunChild({kGadro, "generate", job.job.string(), "-o", job.stapl.string(), "-q"}).status != 0)
    job.error = "gadro generate of " + std::to_string(rows) + " rows failed";
  return job;
}

// gadro generate of the job into the fresh folder; the folder is removed again after the run.
ChildRun Generate(const Job& job, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const ChildRun run = RunChild({kGadro, "generate", job.job.string(), "-o", (folder / "large.stp").string(), "-q"});
  fs::remove_all(folder);
  return run;
}

ChildRun CopyOutputs(const Job& job, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<std::string> argv = {"cp"};
  for (const char* suffix : kSuffixes) argv.push_back(job.stapl.string() + suffix);
  argv.push_back(folder.string());
  const ChildRun run = RunChild(argv);
  fs::remove_all(folder);
  return run;
}

double MegaBytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024; }

struct Figures {
  std::vector<std::string> lines;
  void Add(const char* format, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0, double f = 0,
           double g = 0) {
    char line[256];
    std::snprintf(line, sizeof line, format, a, b, c, d, e, f, g);
    lines.emplace_back(line);
  }
};
Figures& Table() {
  static Figures figures;
  return figures;
}

void BM_GenerateAgainstCopy(benchmark::State& state) {
  const Job& job = JobOf(kLargeDieRows);
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  std::vector<double> generate, copy;
  long residentKb = 0, copyKb = 0;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; ++pair) {
      const ChildRun made = Generate(job, kWork / "fresh_generate");
      const ChildRun copied = CopyOutputs(job, kWork / "fresh_copy");
      if (made.status != 0 || copied.status != 0) {
        state.SkipWithError("gadro generate or cp failed");
        return;
      }
      generate.push_back(made.seconds);
      copy.push_back(copied.seconds);
      residentKb = std::max(residentKb, made.residentKb);
      copyKb = std::max(copyKb, copied.residentKb);
    }
    state.SetIterationTime(Median(generate));
  }
  const double g = Median(generate) * 1e3, c = Median(copy) * 1e3;
  state.counters["copy_ms"] = c;
  state.counters["x_copy"] = g / c;
  state.counters["peak_rss_MB"] = MegaBytes(residentKb);
  Table().Add("generate %.0f rows into a fresh folder: %.1f ms, cp of its files: %.1f ms, ratio %.2f (medians of %.0f pairs)",
              kLargeDieRows, g, c, g / c, kPairs);
  Table().Add("  peak resident size: generate %.1f MB, cp %.1f MB", MegaBytes(residentKb), MegaBytes(copyKb));
}

void BM_GenerateGrowth(benchmark::State& state) {
  for (int rows : kGrowthRows) {
    if (!JobOf(rows).error.empty()) {
      state.SkipWithError(JobOf(rows).error.c_str());
      return;
    }
  }
  std::map<int, std::vector<double>> seconds;
  std::map<int, long> residentKb;
  for (auto _ : state) {
    for (int round = 0; round < kGrowthRounds; ++round) {
      for (int rows : kGrowthRows) {
        const ChildRun run = Generate(JobOf(rows), kWork / "fresh_growth");
        if (run.status != 0) {
          state.SkipWithError("gadro generate failed");
          return;
        }
        seconds[rows].push_back(run.seconds);
        residentKb[rows] = std::max(residentKb[rows], run.residentKb);
      }
    }
    state.SetIterationTime(Median(seconds[kGrowthRows.back()]));
  }
  // Fixed costs (start-up, the template, the files' headers) make total / rows fall as the rows
  // grow; the cost of each row added between two counts leaves them out, so linear growth shows as
  // equal marginal costs.
  Table().Add("growth (median of 7 rounds): total / rows, and the cost of each row added since the count before");
  int before = 0;
  std::vector<double> marginalMs, marginalKb;
  for (int rows : kGrowthRows) {
    const double ms = Median(seconds[rows]) * 1e3, mb = MegaBytes(residentKb[rows]);
    state.counters["ms_" + std::to_string(rows)] = ms;
    state.counters["MB_" + std::to_string(rows)] = mb;
    if (before == 0) {
      Table().Add("  %5.0f rows: %7.1f ms %6.1f MB; total / rows %.4f ms %.2f KB", rows, ms, mb, ms / rows,
                  mb * 1024 / rows);
    } else {
      const double added = rows - before;
      marginalMs.push_back((ms - Median(seconds[before]) * 1e3) / added);
      marginalKb.push_back((mb - MegaBytes(residentKb[before])) * 1024 / added);
      Table().Add("  %5.0f rows: %7.1f ms %6.1f MB; total / rows %.4f ms %.2f KB; each row added %.4f ms %.2f KB", rows,
                  ms, mb, ms / rows, mb * 1024 / rows, marginalMs.back(), marginalKb.back());
    }
    before = rows;
  }
  const int first = kGrowthRows.front(), last = kGrowthRows.back();
  const double perRowFirst = Median(seconds[first]) / first, perRowLast = Median(seconds[last]) / last;
  const double memFirst = static_cast<double>(residentKb[first]) / first, memLast = static_cast<double>(residentKb[last]) / last;
  Table().Add("  total / rows at 3000 rows against 1000 rows: time %.2f, memory %.2f", perRowLast / perRowFirst,
              memLast / memFirst);
  // Linear: the row added between the last two counts costs what one between the first two does,
  // within 10%.
  const double timeRatio = marginalMs.back() / marginalMs.front(), memoryRatio = marginalKb.back() / marginalKb.front();
  auto linear = [](double ratio) { return ratio >= 0.9 && ratio <= 1.1; };
  state.counters["marginal_time_ratio"] = timeRatio;
  state.counters["marginal_memory_ratio"] = memoryRatio;
  Table().Add("  each row added from 2000 to 3000 rows against one added from 1000 to 2000: time %.2f, memory %.2f",
              timeRatio, memoryRatio);
  Table().lines.back() += std::string(" (time ") + (linear(timeRatio) ? "linear" : "not linear") + ", memory " +
                          (linear(memoryRatio) ? "linear" : "not linear") + ": linear within 10%)";
}

// The bytes of the arrays that the STAPL file declares: BOOLEAN arrays as bits, INTEGER arrays as
// 32-bit values.
double DeclaredArrayBytes(const fs::path& stapl) {
  const std::string text = ReadWholeFile(stapl);
  static const std::regex declaration(R"((BOOLEAN|INTEGER)\s+[A-Za-z_][A-Za-z_0-9]*\s*\[\s*(\d+)\s*\])");
  double bytes = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != std::sregex_iterator(); ++it) {
    const double count = std::stod((*it)[2].str());
    bytes += (*it)[1].str() == "BOOLEAN" ? count / 8 : count * 4;
  }
  return bytes;
}

void BM_CheckStapl(benchmark::State& state) {
  const Job& job = JobOf(kLargeDieRows);
  if (!job.error.empty()) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  std::vector<double> seconds;
  long residentKb = 0, idleKb = 0;
  for (auto _ : state) {
    for (int run = 0; run < kPairs; ++run) {
      const ChildRun idle = RunChild({kGadro, "--version"});
      const ChildRun checked = RunChild({kGadro, "check", job.stapl.string()});
      if (checked.status != 0 || idle.status != 0) {
        state.SkipWithError("gadro check of the STAPL file failed");
        return;
      }
      seconds.push_back(checked.seconds);
      residentKb = std::max(residentKb, checked.residentKb);
      idleKb = std::max(idleKb, idle.residentKb);
    }
    state.SetIterationTime(Median(seconds));
  }
  const double file = static_cast<double>(fs::file_size(job.stapl)) / (1 << 20);
  const double arrays = DeclaredArrayBytes(job.stapl) / (1 << 20);
  const double above = MegaBytes(residentKb - idleKb);
  state.counters["peak_rss_MB"] = MegaBytes(residentKb);
  state.counters["x_bound"] = above / (file + arrays);
  Table().Add("check of the STAPL file: %.1f ms; peak %.1f MB, %.1f MB above gadro --version (%.1f MB)",
              Median(seconds) * 1e3, MegaBytes(residentKb), above, MegaBytes(idleKb));
  Table().Add("  file %.2f MB + declared arrays %.2f MB = %.2f MB; above / (file + arrays) = %.2f", file, arrays,
              file + arrays, above / (file + arrays));
}

}  // namespace

BENCHMARK(BM_GenerateAgainstCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_GenerateGrowth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CheckStapl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const std::string& line : Table().lines) std::printf("%s\n", line.c_str());
  benchmark::Shutdown();
  fs::remove_all(kWork);
  return 0;
}
