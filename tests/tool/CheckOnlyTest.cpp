// generate --check-only writes no file: the whole generation of a design with keys goes into memory,
// so that nothing appears in the temporary folder (nor in the output folder) while it runs or
// after; a scratch folder that an earlier version left there for a process that is gone is removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "ChildRun.h"
#include "FaultRun.h"
#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kDesigns = std::string(GADRO_SOURCE_DIR) + "/examples/designs";
const fs::path kTests = fs::path(GADRO_BINARY_DIR) / "tests" / "tool";

// Every path under folder, itself left out.
std::set<std::string> Everything(const fs::path& folder) {
  std::set<std::string> paths;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    paths.insert(it->path().string());
  }
  return paths;
}

}  // namespace

TEST(CheckOnly, AGenerationWithKeysLeavesNoFileInTheTemporaryFolderWhileItRunsOrAfter) {
  const ScratchFolder scratch(kTests / "check-only");
  const fs::path temporary = scratch.Folder() / "tmp";
  fs::create_directories(temporary);
  const fs::path output = scratch.Folder() / "out" / "secured.stp";
  ::setenv("TMPDIR", temporary.c_str(), 1);
  ChildRun run({"generate", "--check-only", kDesigns + "/secured/job.toml", "-o", output.string()},
               scratch.Folder() / "run.log");
  ::unsetenv("TMPDIR");
  ASSERT_TRUE(run.Started());
  std::set<std::string> seen;
  while (!run.Ended()) {
    const std::set<std::string> now = Everything(temporary);
    seen.insert(now.begin(), now.end());
  }
  const int status = run.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.Output();
  EXPECT_TRUE(seen.empty()) << *seen.begin();
  EXPECT_TRUE(Everything(temporary).empty());
  EXPECT_FALSE(fs::exists(output.parent_path())) << "the output folder was created";
  // The report still names every file a generation writes, with its size.
  for (const char* name : {"secured.stp", "secured.stp_EPV.SVF", "secured.stp_V.SVF"}) {
    EXPECT_NE(run.Output().find((output.parent_path() / name).string() + "  "), std::string::npos) << run.Output();
  }
}

TEST(CheckOnly, AScratchFolderThatAKilledEarlierRunLeftIsRemoved) {
  const ScratchFolder scratch(kTests / "check-only-left");
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const fs::path left = scratch.Folder() / ("gadro-check-" + std::to_string(gone));
  const fs::path alive = scratch.Folder() / ("gadro-check-" + std::to_string(::getpid()));
  for (const fs::path& folder : {left, alive}) {
    fs::create_directories(folder);
    std::ofstream(folder / "small.stp") << "a keyed file of an earlier version\n";
  }
  const CommandResult run = RunGadro("generate --check-only " + Quote(kDesigns + "/small/job.toml") + " -o " +
                                         Quote((scratch.Folder() / "out" / "small.stp").string()),
                                     "TMPDIR=" + Quote(scratch.Folder().string()));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(faultrun::Names(scratch.Folder()), std::set<std::string>{alive.filename().string()});
}
