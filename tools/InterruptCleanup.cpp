#include "InterruptCleanup.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace gadrotool {

namespace {

std::mutex g_mutex;
std::function<void()> g_cleanup;
bool g_finishing = false;  // under g_mutex

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

// A thread rather than a handler: the cleanup walks folders and removes files, which a signal
// handler may not do.
[[noreturn]] void TakeSignals(sigset_t signals) {
  int signal = 0;
  for (;;) {
    while (sigwait(&signals, &signal) != 0) {
    }
    // The lock stays held to the end: no cleanup, and no move to the final names, starts anew.
    g_mutex.lock();
    if (!g_finishing) break;
    g_mutex.unlock();
  }
  if (g_cleanup) g_cleanup();
  std::signal(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  std::raise(signal);
  _exit(128 + signal);
}

void StartTakingSignals() {
  static std::once_flag started;
  std::call_once(started, [] {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
      std::thread(TakeSignals, signals).detach();
    } catch (const std::system_error& problem) {
      // Blocked with no thread to take them, the signals would be lost.
      pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
      throw ThreadError(std::string("cannot start the thread that takes stop signals: ") + problem.what());
    }
  });
}

}  // namespace

InterruptCleanup::InterruptCleanup(std::function<void()> cleanup) {
  StartTakingSignals();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_cleanup = std::move(cleanup);
}

InterruptCleanup::~InterruptCleanup() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_cleanup = nullptr;
}

std::unique_lock<std::mutex> InterruptCleanup::Hold() { return std::unique_lock<std::mutex>(g_mutex); }

void InterruptCleanup::LetRunFinish() { g_finishing = true; }

}  // namespace gadrotool
