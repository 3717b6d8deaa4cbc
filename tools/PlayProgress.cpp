#include "PlayProgress.h"

#include <cstdio>

namespace gadrotool {

void PlayProgress::Start(const std::string& what) {
  m_what = what;
  m_start = std::chrono::steady_clock::now();
  m_drawn = m_start - std::chrono::seconds(1);
}

void PlayProgress::Step(const std::string& name, std::size_t step, std::size_t steps) {
  Draw("step " + std::to_string(step + 1) + "/" + std::to_string(steps) + " " + name,
       steps == 0 ? 0 : static_cast<double>(step) / static_cast<double>(steps), true);
}

void PlayProgress::Statement(int line, std::size_t done, std::size_t total) {
  if (!m_shown) return;
  // Drawn by time: an SVF file has millions of statements.
  if (std::chrono::steady_clock::now() - m_drawn < std::chrono::milliseconds(200)) return;
  Draw("line " + std::to_string(line), total == 0 ? 0 : static_cast<double>(done) / static_cast<double>(total), false);
}

void PlayProgress::Draw(const std::string& step, double done, bool force) {
  if (!m_shown) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - m_drawn < std::chrono::milliseconds(200)) return;
  m_drawn = now;
  const double elapsed = std::chrono::duration<double>(now - m_start).count();
  std::string left = "time left unknown";
  if (done > 0.01) left = std::to_string(static_cast<long>(elapsed * (1 - done) / done + 0.5)) + " s left";
  std::fprintf(stderr, "\r\033[K%s: %s, %d%%, %s", m_what.c_str(), step.c_str(), static_cast<int>(done * 100), left.c_str());
  std::fflush(stderr);
  m_dirty = true;
}

void PlayProgress::Finish() {
  if (!m_dirty) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  m_dirty = false;
}

}  // namespace gadrotool
