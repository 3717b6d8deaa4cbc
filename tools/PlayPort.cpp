#include "PlayPort.h"

#include <algorithm>
#include <thread>

namespace gadrotool {

void PlayPort::StopHere(bool tms) const {
  // Between two scans the TAP rests in Run-Test/Idle or Test-Logic-Reset: a play stopped as it
  // leaves them has no scan in progress.
  if ((m_state == stapl::TapState::Idle || m_state == stapl::TapState::Reset) &&
      stapl::NextTapState(m_state, tms) != m_state && m_stop != nullptr && m_stop->load(std::memory_order_relaxed))
    throw PlayStopped{};
}

void PlayPort::Advance(bool tms) {
  const stapl::TapState next = stapl::NextTapState(m_state, tms);
  m_state = next;
  ++m_clocks;
}

bool PlayPort::Clock(bool tms, bool tdi) {
  StopHere(tms);
  Advance(tms);
  return m_cable.Clock(tms, tdi);
}

void PlayPort::ClockRepeat(bool tms, bool tdi, std::uint64_t count) {
  // Only the first clocks can move the TAP: a state held by its TMS stays.
  std::uint64_t followed = 0;
  for (; followed < count && stapl::NextTapState(m_state, tms) != m_state; ++followed) Advance(tms);
  m_clocks += count - followed;
  m_cable.ClockRepeat(tms, tdi, count);
}

void PlayPort::Shift(std::uint64_t count, const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo) {
  if (count == 0) return;
  StopHere((tms[0] & 1) != 0);
  m_cable.Shift(count, tms, tdi, tdo);
  // The state after the piece; a word of TMS low in a state that TMS low holds (a shift, a pause,
  // Run-Test/Idle) leaves it there, and a long scan is followed a word at a time.
  for (std::uint64_t i = 0; i < count;) {
    const std::uint64_t word = tms[i / 64];
    if (i % 64 == 0 && count - i >= 64 && word == 0 && stapl::NextTapState(m_state, false) == m_state) {
      m_clocks += 64;
      i += 64;
      continue;
    }
    Advance(((word >> (i % 64)) & 1) != 0);
    ++i;
  }
}

void PlayPort::Delay(std::uint64_t microseconds) {
  if (m_flush) m_flush();
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::microseconds(microseconds);
  for (auto now = start; now < end; now = std::chrono::steady_clock::now()) {
    if (m_stop != nullptr && m_stop->load(std::memory_order_relaxed)) {
      m_waited += now - start;
      throw PlayStopped{};
    }
    std::this_thread::sleep_until(std::min(end, now + std::chrono::milliseconds(20)));
  }
  m_waited += std::chrono::steady_clock::now() - start;
}

void PlayPort::ReturnToIdle() {
  const stapl::TapPath& path = stapl::ShortestPath(m_state, stapl::TapState::Idle);
  if (path.length == 0) return;
  const std::atomic<bool>* stop = m_stop;
  m_stop = nullptr;
  const std::uint64_t tms = path.tms;
  const std::uint64_t tdi = 0;
  Shift(static_cast<std::uint64_t>(path.length), &tms, &tdi, nullptr);
  m_stop = stop;
}

}  // namespace gadrotool
