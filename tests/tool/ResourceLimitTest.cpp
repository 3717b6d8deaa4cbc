// gadro run short of memory or threads: under an address-space limit over the whole range from
// the least the program loads with to what a run of the large die needs, every run ends with exit
// status 0, or 1 and a message saying what ran out, never by a signal, and leaves no staging folder
// (nor, when it fails, a final file). Under one CPU the files are the same bytes as under all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sched.h>

#include "FaultRun.h"
#include "LargeJob.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTests = fs::path(GADRO_BINARY_DIR) / "tests" / "tool";

bool HoldsStaging(const fs::path& folder) {
  for (const std::string& name : faultrun::Names(folder)) {
    if (name.find(".gadro-") != std::string::npos) return true;
  }
  return false;
}

// The first CPU this test may run on.
std::string FirstCpu() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  EXPECT_EQ(::sched_getaffinity(0, sizeof mask, &mask), 0);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &mask)) return std::to_string(cpu);
  }
  return "0";
}

}  // namespace

TEST(ResourceLimits, ShortOfMemoryOrThreadsARunFailsWithStatusOneAndLeavesNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limits allow";
#else
  const ScratchFolder folder(kTests / "resource-limits");
  const std::string job = LargeJob(folder.Folder());
  int failed = 0, passed = 0;
  // Below 64 MB the dynamic loader cannot map the libraries; from about 140 MB the run passes (with
  // fewer helper threads than CPUs when their stacks find no room).
  for (long megabytes = 64; megabytes <= 184; megabytes += 8) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB of address space");
    const fs::path out = folder.Folder() / ("out-" + std::to_string(megabytes));
    fs::create_directories(out);
    const CommandResult run = RunGadro("generate " + Quote(job) + " -o " + Quote((out / "large.stp").string()),
                                       "timeout 120 prlimit --as=" + std::to_string(megabytes << 20));
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "exit " << run.exitCode << "\n" << run.out;
    EXPECT_FALSE(HoldsStaging(out)) << run.out;
    if (run.exitCode == 1) {
      ++failed;
      const bool named = run.out.find("out of memory") != std::string::npos ||
                         run.out.find("cannot start the thread") != std::string::npos;
      EXPECT_TRUE(named) << run.out;
      EXPECT_TRUE(faultrun::Names(out).empty()) << run.out;
    } else {
      ++passed;
    }
    fs::remove_all(out);
  }
  // The range covers both ends: runs that ran short, and runs that had enough.
  EXPECT_GT(failed, 0);
  EXPECT_GT(passed, 0);
#endif
}

TEST(ResourceLimits, UnderOneCpuTheFilesAreTheSameBytes) {
  const ScratchFolder folder(kTests / "one-cpu");
  const std::string job = LargeJob(folder.Folder());
  const CommandResult all = RunGadro("generate " + Quote(job) + " -o " + Quote(folder.File("all/large.stp")));
  ASSERT_EQ(all.exitCode, 0) << all.out;
  const CommandResult one =
      RunGadro("generate " + Quote(job) + " -o " + Quote(folder.File("one/large.stp")), "taskset -c " + FirstCpu());
  ASSERT_EQ(one.exitCode, 0) << one.out;
  for (const char* name : {"large.stp", "large.stp_EPV.SVF", "large.stp_V.SVF"}) {
    EXPECT_TRUE(ReadWholeFile(folder.Folder() / "all" / name) == ReadWholeFile(folder.Folder() / "one" / name)) << name;
  }
}
