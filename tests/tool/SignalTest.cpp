// gadro generate told to stop while it writes: SIGINT, SIGTERM and SIGHUP remove the staging folder
// and the output folders the run created, as a failure does, and the run still ends by the signal.
// A run killed outright (SIGKILL) leaves its staging folder; the next run of the same output
// removes it once its process is gone.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "ChildRun.h"
#include "FaultRun.h"
#include "LargeJob.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(GADRO_SOURCE_DIR) + "/examples";
const fs::path kTests = fs::path(GADRO_BINARY_DIR) / "tests" / "tool";

bool HoldsAStagedFile(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_directory() && !faultrun::Names(entry.path()).empty()) return true;
  }
  return false;
}

}  // namespace

TEST(Signals, AStopSignalRemovesWhatTheRunCreatedAndEndsTheRunByTheSignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const ScratchFolder folder(kTests / ("signal-" + std::to_string(signal)));
    const std::string job = LargeJob(folder.Folder());
    fs::create_directories(folder.Folder() / "out");
    folder.Write("out/earlier.stp", "an earlier run's file\n");
    // Two folders the run has to create.
    const fs::path created = folder.Folder() / "out" / "new" / "deeper";
    ChildRun run({"generate", job, "-o", (created / "large.stp").string()}, folder.Folder() / "run.log");
    ASSERT_TRUE(run.Started());
    const bool writing = Eventually([&] { return HoldsAStagedFile(created) || run.Ended(); });
    run.Signal(signal);
    const int status = run.Wait();
    ASSERT_TRUE(writing && WIFSIGNALED(status)) << "the run ended before the signal came:\n" << run.Output();
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_FALSE(fs::exists(folder.Folder() / "out" / "new")) << run.Output();
    EXPECT_EQ(faultrun::Names(folder.Folder() / "out"), std::set<std::string>{"earlier.stp"});
    EXPECT_EQ(ReadWholeFile(folder.Folder() / "out" / "earlier.stp"), "an earlier run's file\n");
  }
}

TEST(Signals, ALaterRunRemovesTheStagingFoldersOfRunsThatAreGone) {
  const ScratchFolder folder(kTests / "signal-leftovers");
  fs::create_directories(folder.Folder() / "out");
  // A process that has ended, and one that lives (this test's own).
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string left = ".design.stp.gadro-" + std::to_string(gone) + "-Ab12Cd";
  const std::string alive = ".design.stp.gadro-" + std::to_string(::getpid()) + "-Ef34Gh";
  const std::string otherOutput = ".other.stp.gadro-" + std::to_string(gone) + "-Ij56Kl";
  for (const std::string& staging : {left, alive, otherOutput}) {
    fs::create_directories(folder.Folder() / "out" / staging);
    folder.Write("out/" + staging + "/design.stp", "half written\n");
  }

  const CommandResult result = RunGadro("generate " + Quote(kExamples + "/designs/small/job.toml") + " -o " +
                                        Quote(folder.File("out/design.stp")));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(faultrun::Names(folder.Folder() / "out"),
            (std::set<std::string>{alive, otherOutput, "design.stp", "design.stp_EPV.SVF", "design.stp_V.SVF"}));
}
