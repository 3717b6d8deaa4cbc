#pragma once
// The threads of the library. A generation runs on its caller's thread and hands parts of its work
// (compressed array texts, the parts of their parse, SVF files and batches of SVF rows) to helper
// threads while the budget allows: the CPUs the process may run on (its affinity mask, as taskset
// or a container's cpuset leaves it), at most kGadroMaxThreads, counting the calling thread. The
// helpers of all generations of the process at once stay within it; work that finds no room, or no
// thread to be had (a limit on the user's processes), is done on the thread that asked, with the
// same result. A run under `taskset -c 0` starts no helper thread.
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

constexpr unsigned kGadroMaxThreads = 8;

// The CPUs of the affinity mask (at least 1), capped at kGadroMaxThreads. Read anew on each call:
// a host may change the mask between generations.
unsigned gadroThreadBudget();

// Starts work on a helper thread when the budget has room and a thread can be had; otherwise gives
// an empty (not joinable) thread and work has not run: the caller does it. What work throws must
// not leave it (see gadroThreadFault).
std::thread gadroStartThread(std::function<void()> work);

// Places within the budget held for the helpers that a stage starts later, so that the helpers
// that other stages of the generation start meanwhile cannot take them all: wanted places, or as
// many as the budget has free. The places not used are given back when the object ends.
class gadroThreadPlaces {
 public:
  explicit gadroThreadPlaces(unsigned wanted);
  ~gadroThreadPlaces();
  gadroThreadPlaces(const gadroThreadPlaces&) = delete;
  gadroThreadPlaces& operator=(const gadroThreadPlaces&) = delete;

  unsigned Held() const { return m_held; }
  // Starts work on a helper thread in a held place; with none held, as gadroStartThread does.
  std::thread Start(std::function<void()> work);

 private:
  unsigned m_held = 0;
};

// The room for one helper within the budget, for a helper started by other means (std::async):
// Take is true when a place was taken; the helper gives it back with Give as it ends.
bool gadroTakeThreadPlace();
void gadroGiveThreadPlace();

// The first exception that ended one of several threads, kept to be thrown again on the thread
// that waits for them (an exception may not leave a thread's function).
class gadroThreadFault {
 public:
  // Runs work, keeping what it throws when nothing was kept before.
  template <class Work>
  void Run(Work&& work) noexcept {
    try {
      work();
    } catch (...) {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_thrown) m_thrown = std::current_exception();
    }
  }
  // Throws what a thread threw; once every thread has been joined.
  void Rethrow() {
    if (m_thrown) std::rethrow_exception(m_thrown);
  }

 private:
  std::mutex m_mutex;
  std::exception_ptr m_thrown;
};
