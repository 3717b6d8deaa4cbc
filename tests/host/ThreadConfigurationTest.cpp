// The configuration service on several threads: a thread with a configuration of its own sees only
// its own variables and options, the process's configuration stays as it was, and the lookup
// trace keeps the latest lookups only.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "HostTestSupport.h"

class ThreadConfiguration : public HostTest {};

TEST_F(ThreadConfiguration, AThreadsOwnConfigurationIsSeenByThatThreadOnly) {
  DefSetVariable("DIE", "PROCESS_DIE");
  DefSetOption("SVF", true);
  std::string seenInside;
  std::string seenAfterTable9;
  int svfInside = -1;
  std::thread([&] {
    DefThreadConfiguration own;
    svfInside = DefIsOptSupported("SVF");
    DefSetVariable("DIE", "THREAD_DIE");
    DefLoadTable(9, "PACKAGE", "FG144");
    DefSetOption("VERIFICATION", true);
    seenInside = DefGetFL("DIE", "a.cpp", 1);
    seenAfterTable9 = DefGetFL("PACKAGE", "a.cpp", 2);
  }).join();
  EXPECT_EQ(svfInside, 0) << "a thread's own configuration starts empty";
  EXPECT_EQ(seenInside, "THREAD_DIE");
  EXPECT_EQ(seenAfterTable9, "FG144");
  EXPECT_STREQ(DefGetFL("DIE", "b.cpp", 1), "PROCESS_DIE");
  EXPECT_EQ(DefGetFL("PACKAGE", "b.cpp", 2), nullptr);
  EXPECT_EQ(DefIsOptSupported("VERIFICATION"), 0);
  EXPECT_EQ(DefIsOptSupported("SVF"), 1);
  for (const DefLookupRecord& record : DefLookupTrace()) EXPECT_NE(record.sourceFile, "a.cpp");
}

// Threads that each load and read a device of their own at the same time never read another's.
TEST_F(ThreadConfiguration, ThreadsLoadingDifferentDevicesAtOnceEachReadTheirOwn) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  std::atomic<int> mixed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      DefThreadConfiguration own;
      for (int round = 0; round < kRounds; ++round) {
        const std::string die = "DIE_" + std::to_string(t) + "_" + std::to_string(round);
        DefResetAll();
        DefSetVariable("DIE", die);
        DefLoadTable(9, "FAM", die.c_str());
        char buffer[64];
        if (DefGetStrFL("DIE", buffer, sizeof buffer, "t.cpp", round) != 0 || die != buffer) ++mixed;
        const char* family = DefGetFL("FAM", "t.cpp", round);
        if (family == nullptr || die != family) ++mixed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mixed.load(), 0);
}

// A host that generates for as long as it runs looks variables up without end; the trace keeps
// the latest lookups and forgets the older ones.
TEST_F(ThreadConfiguration, TheLookupTraceKeepsOnlyTheLatestLookups) {
  const int lookups = static_cast<int>(3 * kDefLookupTraceCapacity + 7);
  for (int line = 1; line <= lookups; ++line) DefGetFL("DIE", "trace.cpp", line);
  const std::vector<DefLookupRecord> trace = DefLookupTrace();
  ASSERT_EQ(trace.size(), kDefLookupTraceCapacity);
  EXPECT_EQ(trace.front().sourceLine, lookups - static_cast<int>(kDefLookupTraceCapacity) + 1);
  EXPECT_EQ(trace.back().sourceLine, lookups);
}
