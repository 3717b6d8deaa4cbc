// Two gadro runs that write the same output at the same time: the second waits for the first, so
// the folder ends with the complete set of files of one of them, never a set mixed from both.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildRun.h"
#include "FaultRun.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kDesigns = std::string(GADRO_SOURCE_DIR) + "/examples/designs";
const fs::path kTests = fs::path(GADRO_BINARY_DIR) / "tests" / "tool";

using Files = std::map<std::string, std::string>;  // name to content

Files FilesIn(const fs::path& folder) {
  Files files;
  for (const std::string& name : faultrun::Names(folder)) files[name] = ReadWholeFile(folder / name);
  return files;
}

std::string Job(const std::string& design) { return kDesigns + "/" + design + "/job.toml"; }

// A lock on the folder as a run of the command takes it. Not inherited by the runs the test starts:
// a run holding the lock's descriptor would keep the folder locked against itself.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder)
      : m_descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(m_descriptor, LOCK_EX), 0);
  }
  ~FolderLock() { Release(); }
  void Release() {
    if (m_descriptor >= 0) ::close(m_descriptor);
    m_descriptor = -1;
  }

 private:
  int m_descriptor;
};

}  // namespace

TEST(ConcurrentRuns, RunsOfTheSameOutputLeaveTheWholeSetOfOneOfThem) {
  const ScratchFolder folder(kTests / "concurrent-runs");
  // The files of each design written alone, under the same output name.
  const char* const designs[] = {"small", "secured"};
  Files alone[2];
  for (int d = 0; d < 2; ++d) {
    const fs::path out = folder.Folder() / ("alone-" + std::string(designs[d]));
    const CommandResult result = RunGadro("generate " + Quote(Job(designs[d])) + " -o " + Quote((out / "design.stp").string()));
    ASSERT_EQ(result.exitCode, 0) << result.out;
    alone[d] = FilesIn(out);
  }
  ASSERT_EQ(alone[0].size(), 3u);
  ASSERT_NE(alone[0], alone[1]);

  const fs::path out = folder.Folder() / "out";
  constexpr int kPairs = 24;
  int mixed = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    ChildRun first({"generate", Job(designs[0]), "-o", (out / "design.stp").string()}, folder.Folder() / "first.log");
    ChildRun second({"generate", Job(designs[1]), "-o", (out / "design.stp").string()}, folder.Folder() / "second.log");
    const int firstStatus = first.Wait();
    const int secondStatus = second.Wait();
    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << first.Output();
    ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << second.Output();
    const Files files = FilesIn(out);
    if (files != alone[0] && files != alone[1]) ++mixed;
  }
  EXPECT_EQ(mixed, 0) << "of " << kPairs << " pairs";
}

TEST(ConcurrentRuns, ARunWaitsWhileAnotherHoldsTheOutputFolder) {
  const ScratchFolder folder(kTests / "concurrent-wait");
  const fs::path out = folder.Folder() / "out";
  fs::create_directories(out);
  FolderLock other(out);
  ChildRun run({"generate", Job("small"), "-o", (out / "design.stp").string()}, folder.Folder() / "run.log");
  const std::string waiting = "another gadro run is writing into " + out.string() + "; waiting for it to finish";
  ASSERT_TRUE(Eventually([&] { return run.Output().find(waiting) != std::string::npos || run.Ended(); }))
      << run.Output();
  ASSERT_FALSE(run.Ended()) << run.Output();
  EXPECT_TRUE(faultrun::Names(out).empty()) << "nothing is staged while the run waits";
  other.Release();
  const int status = run.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.Output();
  EXPECT_EQ(faultrun::Names(out), (std::set<std::string>{"design.stp", "design.stp_EPV.SVF", "design.stp_V.SVF"}));
}

// A run that waits with its keys read (the secured design's pass and AES keys) has a core file
// limit of 0 and is not dumpable: killed by a signal that dumps core, it leaves no core dump, even
// where the limit it inherited would allow one.
TEST(ConcurrentRuns, ARunWaitingWithItsKeysInMemoryLeavesNoCoreDump) {
  const ScratchFolder folder(kTests / "concurrent-no-dump");
  const fs::path out = folder.Folder() / "out";
  fs::create_directories(out);
  struct rlimit inherited;
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &inherited), 0);
  struct rlimit allowed = inherited;
  allowed.rlim_cur = inherited.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &allowed), 0);
  FolderLock other(out);
  ChildRun run({"generate", Job("secured"), "-o", (out / "design.stp").string()}, folder.Folder() / "run.log");
  ::setrlimit(RLIMIT_CORE, &inherited);
  ASSERT_TRUE(Eventually([&] { return run.Output().find("waiting for it to finish") != std::string::npos || run.Ended(); }))
      << run.Output();
  const std::string limits = ReadWholeFile("/proc/" + std::to_string(run.Pid()) + "/limits");
  const std::size_t line = limits.find("Max core file size");
  ASSERT_NE(line, std::string::npos) << limits;
  std::istringstream fields(limits.substr(line + 18, limits.find('\n', line) - line - 18));
  std::string soft, hard;
  fields >> soft >> hard;
  EXPECT_EQ(soft, "0") << limits;
  EXPECT_EQ(hard, "0") << limits;
  run.Signal(SIGABRT);
  const int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << run.Output();
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_FALSE(WCOREDUMP(status)) << "the run dumped core with its keys";
  EXPECT_TRUE(faultrun::Names(out).empty());
}

// Stopped while it waits, a run leaves nothing behind in the folder.
TEST(ConcurrentRuns, AWaitingRunStoppedBySignalLeavesNothing) {
  const ScratchFolder folder(kTests / "concurrent-stop");
  const fs::path out = folder.Folder() / "out";
  fs::create_directories(out);
  FolderLock other(out);
  ChildRun run({"generate", Job("small"), "-o", (out / "design.stp").string()}, folder.Folder() / "run.log");
  ASSERT_TRUE(Eventually([&] { return run.Output().find("waiting for it to finish") != std::string::npos || run.Ended(); }))
      << run.Output();
  run.Signal(SIGTERM);
  const int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << run.Output();
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(faultrun::Names(out).empty());
}
