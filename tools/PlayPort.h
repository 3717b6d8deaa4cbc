#pragma once
// The JTAG port of `gadro play` between the players (STAPL and SVF) and the cable: it follows the
// TAP state from the TMS it passes on, counts the clocks and the time spent waiting, waits each
// WAIT and RUNTEST time from the end of the clocks before it, and, once a stop is asked for, ends
// the play in a wait or where the TAP next leaves Run-Test/Idle or Test-Logic-Reset, so that no
// scan is cut short.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "StaplPlayer.h"
#include "Tap.h"

namespace gadrotool {

// Thrown by PlayPort where a stop asked for takes effect.
struct PlayStopped {};

class PlayPort : public stapl::JtagPort {
 public:
  // flush: returns once the cable has clocked all it was given. stop: set (by a signal) to end
  // the play; null: never.
  PlayPort(stapl::JtagPort& cable, std::function<void()> flush, const std::atomic<bool>* stop)
      : m_cable(cable), m_flush(std::move(flush)), m_stop(stop) {}

  bool Clock(bool tms, bool tdi) override;
  void ClockRepeat(bool tms, bool tdi, std::uint64_t count) override;
  void Shift(std::uint64_t count, const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo) override;
  // Waits microseconds from the end of the clocks before, when the cable has clocked them. A stop
  // asked for ends the wait: the TAP waits in a stable state, and no scan is cut short.
  void Delay(std::uint64_t microseconds) override;
  void StepBegins(const std::string& procedure) override {
    if (m_onStep) m_onStep(procedure);
  }
  // Told each STAPL procedure an action names as it starts.
  void OnStep(std::function<void(const std::string&)> onStep) { m_onStep = std::move(onStep); }

  // Clocks the shortest path from the state the TAP is in to Run-Test/Idle.
  void ReturnToIdle();

  std::uint64_t Clocks() const { return m_clocks; }
  double WaitedSeconds() const { return m_waited.count(); }
  stapl::TapState State() const { return m_state; }

 private:
  // One clock's TMS: the state it leads to. Throws PlayStopped where a stop asked for takes effect.
  void Advance(bool tms);
  void StopHere(bool tms) const;

  stapl::JtagPort& m_cable;
  std::function<void()> m_flush;
  const std::atomic<bool>* m_stop;
  // Five clocks of TMS high bring any TAP to Test-Logic-Reset, which every play starts with: the
  // state followed here is right from then on.
  stapl::TapState m_state = stapl::TapState::Reset;
  std::uint64_t m_clocks = 0;
  std::chrono::duration<double> m_waited{0};
  std::function<void(const std::string&)> m_onStep;
};

}  // namespace gadrotool
