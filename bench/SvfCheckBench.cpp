// gadro check and gadro info of the large design's program SVF file (63 MB, about 3 million
// statements) as whole processes, each iteration side by side with reading the same file: `cat` of
// it to /dev/null as a process, and a read loop in this process in the pieces the SVF reader reads.
// The time is the command's; the counters give the yardsticks' times, the ratios and the peak
// resident size of the command (from its rusage).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "ChildRun.h"
#include "LargeDesign.h"

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::path(GADRO_BINARY_DIR) / "bench" / "svf_check";

struct LargeSvf {
  fs::path file;
  std::string error;
};

// The large design's program SVF file, made once per run.
const LargeSvf& Large() {
  static const LargeSvf large = [] {
    const LargeDesign design = MakeLargeDesign(kWork, "");
    LargeSvf l;
    l.error = design.error;
    if (design.error.empty()) l.file = design.stapl.string() + "_EPV.SVF";
    return l;
  }();
  return large;
}

// Reads the whole file in 256 KiB pieces, as the SVF reader does.
double ReadLoop(const fs::path& file) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(file.c_str(), O_RDONLY);
  std::vector<char> piece(256 << 10);
  std::size_t bytes = 0;
  for (ssize_t got; fd >= 0 && (got = ::read(fd, piece.data(), piece.size())) > 0;) bytes += static_cast<std::size_t>(got);
  if (fd >= 0) ::close(fd);
  benchmark::DoNotOptimize(bytes);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SvfCommandAgainstReading(benchmark::State& state, const char* command) {
  const LargeSvf& large = Large();
  if (large.file.empty()) {
    state.SkipWithError(large.error.c_str());
    return;
  }
  const std::string gadro = std::string(GADRO_BINARY_DIR) + "/tools/gadro";
  double commandSeconds = 0, catSeconds = 0, loopSeconds = 0;
  long residentKb = 0;
  for (auto _ : state) {
    const ChildRun cat = RunChild({"cat", large.file.string()});
    loopSeconds += ReadLoop(large.file);
    const ChildRun run = RunChild({gadro, command, large.file.string()});
    if (run.status != 0 || cat.status != 0) {
      state.SkipWithError("gadro or cat failed on the large SVF file");
      return;
    }
    state.SetIterationTime(run.seconds);
    commandSeconds += run.seconds;
    catSeconds += cat.seconds;
    residentKb = std::max(residentKb, run.residentKb);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(fs::file_size(large.file)) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(residentKb) / 1024;
  state.counters["cat_ms"] = catSeconds / n * 1e3;
  state.counters["read_loop_ms"] = loopSeconds / n * 1e3;
  state.counters["x_cat"] = commandSeconds / catSeconds;
  state.counters["x_read_loop"] = commandSeconds / loopSeconds;
}

}  // namespace

BENCHMARK_CAPTURE(BM_SvfCommandAgainstReading, check, "check")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK_CAPTURE(BM_SvfCommandAgainstReading, info, "info")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

BENCHMARK_MAIN();
