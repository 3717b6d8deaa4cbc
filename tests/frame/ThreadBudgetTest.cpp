// The library's helper threads follow the CPUs the process may run on: as many at once, with the
// calling thread, as the affinity mask holds, never more than the cap, and none under one CPU; a
// helper's exception reaches the thread that waits for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CpuMask.h"
#include "frame/gadroThreads.h"

namespace {

// Starts helpers that wait until released, until one finds no room: how many ran at once.
unsigned HelpersAtOnce() {
  std::mutex mutex;
  std::condition_variable released;
  bool go = false;
  std::vector<std::thread> helpers;
  for (int tries = 0; tries < 64; ++tries) {
    std::thread helper = gadroStartThread([&] {
      std::unique_lock<std::mutex> lock(mutex);
      released.wait(lock, [&] { return go; });
    });
    if (!helper.joinable()) break;
    helpers.push_back(std::move(helper));
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    go = true;
  }
  released.notify_all();
  for (std::thread& helper : helpers) helper.join();
  return static_cast<unsigned>(helpers.size());
}

}  // namespace

TEST(ThreadBudget, HelpersFollowTheAffinityMaskUpToTheCap) {
  const CpuMask whole(CPU_SETSIZE);
  const unsigned budget = std::min<unsigned>(static_cast<unsigned>(whole.Saved()), kGadroMaxThreads);
  EXPECT_EQ(gadroThreadBudget(), budget);
  EXPECT_EQ(HelpersAtOnce(), budget - 1);
  // Every place came back: the same number again.
  EXPECT_EQ(HelpersAtOnce(), budget - 1);
  if (whole.Saved() >= 2) {
    const CpuMask two(2);
    EXPECT_EQ(gadroThreadBudget(), 2u);
    EXPECT_EQ(HelpersAtOnce(), 1u);
  }
  const CpuMask one(1);
  EXPECT_EQ(gadroThreadBudget(), 1u);
  EXPECT_EQ(HelpersAtOnce(), 0u);
}

TEST(ThreadBudget, AHelpersExceptionIsThrownOnTheWaitingThread) {
  gadroThreadFault fault;
  std::thread helper = gadroStartThread([&fault] { fault.Run([] { throw std::bad_alloc(); }); });
  if (helper.joinable()) {
    helper.join();
  } else {
    fault.Run([] { throw std::bad_alloc(); });
  }
  fault.Run([] { throw std::runtime_error("a later one"); });
  EXPECT_THROW(fault.Rethrow(), std::bad_alloc);
}

// Places held for a later stage are not taken by the helpers others start meanwhile; the holder
// starts its helpers in them, and what it leaves unused is free again once it ends.
TEST(ThreadBudget, HeldPlacesAreKeptForTheirHolder) {
  const CpuMask whole(kGadroMaxThreads);
  const unsigned helpers = gadroThreadBudget() - 1;
  if (helpers < 2) GTEST_SKIP() << "needs 3 CPUs";
  {
    gadroThreadPlaces held(2);
    EXPECT_EQ(held.Held(), 2u);
    EXPECT_EQ(HelpersAtOnce(), helpers - 2);
    std::atomic<bool> ran{false};
    std::thread helper = held.Start([&ran] { ran = true; });
    ASSERT_TRUE(helper.joinable());
    helper.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(held.Held(), 1u);
    EXPECT_EQ(HelpersAtOnce(), helpers - 1);
  }
  EXPECT_EQ(HelpersAtOnce(), helpers);
  // No more are held than the budget has free, and a holder without places starts as others do.
  gadroThreadPlaces all(helpers + 5);
  EXPECT_EQ(all.Held(), helpers);
  EXPECT_EQ(HelpersAtOnce(), 0u);
  gadroThreadPlaces none(3);
  EXPECT_EQ(none.Held(), 0u);
  EXPECT_FALSE(none.Start([] {}).joinable());
}
