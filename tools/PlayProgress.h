#pragma once
// The progress line of `gadro play` on a terminal's standard error: the file and action, the step
// (the STAPL procedure, or the SVF line), the share of the action done and the time it will still
// take at the pace so far. Redrawn at most five times a second, and cleared when the action ends.
#include <chrono>
#include <cstddef>
#include <string>

namespace gadrotool {

class PlayProgress {
 public:
  explicit PlayProgress(bool shown) : m_shown(shown) {}

  void Start(const std::string& what);
  // A STAPL procedure begins: step (0-based) of steps.
  void Step(const std::string& name, std::size_t step, std::size_t steps);
  // An SVF statement at line begins: done of total statements played.
  void Statement(int line, std::size_t done, std::size_t total);
  void Finish();

 private:
  void Draw(const std::string& step, double done, bool force);

  bool m_shown;
  std::string m_what;
  std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_drawn;
  bool m_dirty = false;
};

}  // namespace gadrotool
