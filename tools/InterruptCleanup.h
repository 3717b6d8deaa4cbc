#pragma once
// What the gadro command does when it is told to stop (SIGINT, SIGTERM, SIGHUP): it removes what
// the run has created, as a failed run does, and only then ends by the same signal, so that the
// shell still sees the signal.
#include <functional>
#include <mutex>

namespace gadrotool {

class InterruptCleanup {
 public:
  // From the first one on, the three signals are taken by a thread of their own (so they must be
  // blocked before any other thread starts: the first one is made before anything is created).
  // While this object lives, a signal runs cleanup before the process ends.
  explicit InterruptCleanup(std::function<void()> cleanup);
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

  // While the lock lives no cleanup runs: the owner holds it while it changes what the cleanup
  // removes, and while it moves files to their final names (a signal then waits for the move).
  static std::unique_lock<std::mutex> Hold();
};

}  // namespace gadrotool
