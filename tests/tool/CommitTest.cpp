// The move of a run's files to their final names is all or nothing: a run killed (SIGKILL) at any
// moment leaves, once the next run into the folder has settled what it left, the whole set of the
// earlier run or the whole new set, never a mix; a stop signal that comes once the move has begun
// lets the run finish with exit status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildRun.h"
#include "FaultRun.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kSmallJob = std::string(GADRO_SOURCE_DIR) + "/examples/designs/small/job.toml";
const fs::path kTests = fs::path(GADRO_BINARY_DIR) / "tests" / "tool";
const std::vector<std::string> kSetNames = {"x.stp", "x.stp_EPV.SVF", "x.stp_V.SVF"};

using Files = std::map<std::string, std::string>;  // name to content

Files SetIn(const fs::path& folder) {
  Files files;
  for (const std::string& name : kSetNames) {
    if (fs::exists(folder / name)) files[name] = ReadWholeFile(folder / name);
  }
  return files;
}

// The earlier run's set, each file with a text of its own.
Files WriteOldSet(const fs::path& folder) {
  Files files;
  for (const std::string& name : kSetNames) {
    files[name] = "the earlier run's " + name + "\n";
    std::ofstream(folder / name, std::ios::binary) << files[name];
  }
  return files;
}

// Which run each file of now comes from, in words.
std::string Origins(const Files& now, const Files& old, const Files& fresh) {
  std::string words;
  for (const std::string& name : kSetNames) {
    const auto file = now.find(name);
    const char* origin = file == now.end()                ? "missing"
                         : file->second == old.at(name)   ? "earlier"
                         : file->second == fresh.at(name) ? "new"
                                                          : "neither";
    words += name + " " + origin + "; ";
  }
  return words;
}

// The set the run writes, from a run of its own into a folder of its own.
Files NewSet(const fs::path& folder) {
  fs::create_directories(folder);
  const CommandResult made = RunGadro("generate " + Quote(kSmallJob) + " -o " + Quote((folder / "x.stp").string()));
  EXPECT_EQ(made.exitCode, 0) << made.out;
  return SetIn(folder);
}

// Waits, for at most a minute, until a run into folder begins its commit: its staging folder gets
// the folder that keeps the earlier run's files. False when the run ended first.
bool WaitForCommit(const fs::path& folder, ChildRun& run, int watch, int notify) {
  int stagingWatch = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  alignas(inotify_event) char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{notify, POLLIN, 0};
    if (::poll(&ready, 1, 10) <= 0) {
      if (run.Ended()) return false;
      continue;
    }
    const ssize_t length = ::read(notify, buffer, sizeof buffer);
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      const std::string name = event->name;
      if (event->wd == watch && (event->mask & IN_ISDIR) != 0 && name.rfind(".x.stp.gadro-", 0) == 0 &&
          stagingWatch < 0) {
        stagingWatch = inotify_add_watch(notify, (folder / name).c_str(), IN_CREATE);
        // The commit may have begun before the watch: then the folder is there already.
        if (fs::exists(folder / name / ".previous")) return true;
      } else if (event->wd == stagingWatch && name == ".previous") {
        return true;
      }
    }
  }
  return false;
}

// A run of the small design into folder/x.stp, started and then stopped by signal at a moment the
// pick chooses: a random delay after its start, or a random delay after its commit began.
struct StoppedRun {
  int status = 0;
  bool duringCommit = false;
  std::string output;
};

StoppedRun RunAndStop(const fs::path& folder, int signal, bool atCommit, std::chrono::microseconds delay) {
  const int notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  const int watch = inotify_add_watch(notify, folder.c_str(), IN_CREATE);
  StoppedRun stopped;
  {
#ifdef GADRO_SLOW_RENAME
    // Each move of the commit takes a while: a kill finds the set half moved as often as not.
    ::setenv("LD_PRELOAD", GADRO_SLOW_RENAME, 1);
    ::setenv("GADRO_TEST_RENAME_PAUSE_US", "4000", 1);
#endif
    ChildRun run({"generate", kSmallJob, "-o", (folder / "x.stp").string()}, folder.parent_path() / "run.log");
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("GADRO_TEST_RENAME_PAUSE_US");
    EXPECT_TRUE(run.Started());
    if (atCommit) stopped.duringCommit = WaitForCommit(folder, run, watch, notify);
    std::this_thread::sleep_for(delay);
    run.Signal(signal);
    stopped.status = run.Wait();
    stopped.output = run.Output();
  }
  ::close(notify);
  return stopped;
}

// What a later run into the folder finds: a run of another output there settles what was left.
void SettleFolder(const fs::path& folder) {
  const CommandResult settled =
      RunGadro("generate " + Quote(kSmallJob) + " -o " + Quote((folder / "other.stp").string()));
  ASSERT_EQ(settled.exitCode, 0) << settled.out;
  for (const std::string& name : faultrun::Names(folder)) {
    EXPECT_FALSE(fs::exists(folder / name / ".gadro-commit") || fs::exists(folder / name / ".gadro-undo")) << name;
  }
}

}  // namespace

TEST(Commit, AKilledRunLeavesTheWholeEarlierSetOrTheWholeNewSet) {
  const ScratchFolder scratch(kTests / "commit-kill");
  const Files fresh = NewSet(scratch.Folder() / "reference");
  ASSERT_EQ(fresh.size(), kSetNames.size());
  std::mt19937 random(24);
  int oldSets = 0, newSets = 0;
  // On a slow machine the syncs before the record may outlast the first delays: while no kill has
  // landed after the record, the delays after the commit began grow, round by round.
  std::uint32_t commitSpan = 25000;
  for (int round = 0; round < 200 && (round < 60 || oldSets == 0 || newSets == 0); ++round) {
    if (round > 0 && round % 20 == 0 && newSets == 0) commitSpan *= 2;
    const fs::path folder = scratch.Folder() / "out";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const Files old = WriteOldSet(folder);
    // Two thirds of the kills land in the commit, within the milliseconds it takes.
    const bool atCommit = round % 3 != 0;
    const auto delay = std::chrono::microseconds(atCommit ? random() % commitSpan : random() % 400000);
    SCOPED_TRACE("round " + std::to_string(round) + (atCommit ? ", after the commit began by " : ", after the start by ") +
                 std::to_string(delay.count()) + " us");
    const StoppedRun stopped = RunAndStop(folder, SIGKILL, atCommit, delay);
    SettleFolder(folder);
    const Files now = SetIn(folder);
    if (now == old) {
      ++oldSets;
    } else {
      ASSERT_TRUE(now == fresh) << "a set mixed from two runs: " << Origins(now, old, fresh);
      ++newSets;
    }
  }
  // Both outcomes came up: the kills did land before and after the record that decides.
  EXPECT_GT(oldSets, 0);
  EXPECT_GT(newSets, 0);
}

TEST(Commit, AStopSignalOnceTheCommitHasBegunLetsTheRunFinishWithStatusZero) {
  const ScratchFolder scratch(kTests / "commit-signal");
  const Files fresh = NewSet(scratch.Folder() / "reference");
  std::mt19937 random(7);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (int round = 0; round < 8; ++round) {
      const fs::path folder = scratch.Folder() / "out";
      fs::remove_all(folder);
      fs::create_directories(folder);
      WriteOldSet(folder);
      const auto delay = std::chrono::microseconds(random() % 20000);
      SCOPED_TRACE(std::string(strsignal(signal)) + " " + std::to_string(delay.count()) + " us into the commit");
      const StoppedRun stopped = RunAndStop(folder, signal, true, delay);
      ASSERT_TRUE(stopped.duringCommit) << stopped.output;
      ASSERT_TRUE(WIFEXITED(stopped.status)) << stopped.output;
      EXPECT_EQ(WEXITSTATUS(stopped.status), 0) << stopped.output;
      EXPECT_EQ(SetIn(folder), fresh);
      EXPECT_EQ(faultrun::Names(folder), (std::set<std::string>(kSetNames.begin(), kSetNames.end())));
    }
  }
}

// The records a killed run can leave, each settled by the next run: a record to move on completes
// the half-moved set, an undo record takes it back, no record leaves every final file as it was.
TEST(Commit, TheNextRunSettlesTheRecordAKilledRunLeft) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string mark("gadro commit record 1", 22);
  // x.stp_V.SVF had no earlier file; x.stp and x.stp_EPV.SVF replace earlier ones.
  const std::string record = mark + "+x.stp" + std::string(1, '\0') + "+x.stp_EPV.SVF" + std::string(1, '\0') +
                             "-x.stp_V.SVF" + std::string(1, '\0');
  struct Case {
    const char* record;  // the record's file name, or "" for none
    Files expected;
  };
  const Files earlier = {{"x.stp", "old stp\n"}, {"x.stp_EPV.SVF", "old epv\n"}};
  const Files moved = {{"x.stp", "new stp\n"}, {"x.stp_EPV.SVF", "new epv\n"}, {"x.stp_V.SVF", "new v\n"}};
  for (const Case& c : {Case{".gadro-commit", moved}, Case{".gadro-undo", earlier}, Case{"", earlier}}) {
    SCOPED_TRACE(*c.record ? c.record : "no record");
    const ScratchFolder scratch(kTests / "commit-settle");
    const fs::path folder = scratch.Folder();
    const fs::path staging = folder / (".x.stp.gadro-" + std::to_string(gone) + "-Ab12Cd");
    fs::create_directories(staging / ".previous");
    // Killed after x.stp was moved: its earlier file is kept in .previous; the others wait.
    std::ofstream(folder / "x.stp") << "new stp\n";
    std::ofstream(staging / ".previous" / "x.stp") << "old stp\n";
    std::ofstream(folder / "x.stp_EPV.SVF") << "old epv\n";
    fs::create_hard_link(folder / "x.stp_EPV.SVF", staging / ".previous" / "x.stp_EPV.SVF");
    std::ofstream(staging / "x.stp_EPV.SVF") << "new epv\n";
    std::ofstream(staging / "x.stp_V.SVF") << "new v\n";
    if (*c.record) std::ofstream(staging / c.record, std::ios::binary) << record;
    if (!*c.record) {
      // With no record nothing was moved yet: the final x.stp is the earlier one.
      std::ofstream(folder / "x.stp") << "old stp\n";
    }

    SettleFolder(folder);
    EXPECT_EQ(SetIn(folder), c.expected);
    // A staging folder of another output with no record is that output's to remove.
    EXPECT_EQ(fs::exists(staging), !*c.record);
  }
}
