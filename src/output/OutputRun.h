#pragma once
// The files written for one STAPL file, each on its own thread and stream: the first writer that
// fails stops the others, and its message is the one the run reports.
#include <atomic>
#include <mutex>
#include <string>

#include "frame/gadroMessage.h"

class gadroOutputRun {
 public:
  bool Stopped() const { return m_stopped.load(std::memory_order_relaxed); }
  bool Failed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
  }
  // A writer's failure; message (empty when the writer has printed its own) is kept only for the
  // first failure of the run.
  void Fail(const std::string& message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failed) m_message = message;
    m_failed = true;
    m_stopped.store(true, std::memory_order_relaxed);
  }
  // Stops the writers without a failure of their own, when the calling thread leaves early.
  void Stop() { m_stopped.store(true, std::memory_order_relaxed); }
  // Prints the kept message, in the calling thread once the writers have ended.
  void Report() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_message.empty()) gadroPrintErrorText(m_message);
  }

 private:
  std::atomic<bool> m_stopped{false};
  mutable std::mutex m_mutex;
  bool m_failed = false;
  std::string m_message;
};
