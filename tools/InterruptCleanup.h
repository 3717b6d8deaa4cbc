#pragma once
// What the gadro command does when it is told to stop (SIGINT, SIGTERM, SIGHUP): it removes what
// the run has created, as a failed run does, and only then ends by the same signal, so that the
// shell still sees the signal. Once the run has begun to move its files to their final names the
// signal is let pass: the run finishes and exits as it would have.
#include <functional>
#include <mutex>
#include <stdexcept>

namespace gadrotool {

// No thread to be had (a limit on the user's processes, no memory): what() says which thread.
class ThreadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InterruptCleanup {
 public:
  // From the first one on, the three signals are taken by a thread of their own (so they must be
  // blocked before any other thread starts: the first one is made before anything is created).
  // While this object lives, a signal runs cleanup before the process ends. Throws ThreadError when
  // the thread cannot be started.
  explicit InterruptCleanup(std::function<void()> cleanup);
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

  // While the lock lives no cleanup runs: the owner holds it while it changes what the cleanup
  // removes, and while it moves files to their final names (a signal then waits for the move).
  static std::unique_lock<std::mutex> Hold();
  // From now on a stop signal neither cleans up nor ends the process: the run has begun to move
  // its files to their final names and ends as that move ends. Called with Hold's lock held.
  static void LetRunFinish();
};

}  // namespace gadrotool
