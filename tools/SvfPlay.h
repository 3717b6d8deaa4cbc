#pragma once
// Plays SVF statements through the STAPL player's TAP driver, so that SVF and STAPL drive the same
// JTAG port and TAP state machine: SIR and SDR with their header and trailer (HIR, TIR, HDR, TDR),
// the TDI, TDO, MASK and SMASK fields and what each keeps from the previous scan of its kind,
// ENDIR and ENDDR, RUNTEST in all its forms, STATE paths, FREQUENCY and TRST.
#include <cstdint>
#include <functional>
#include <string>

#include "BitVector.h"
#include "SvfReader.h"
#include "TapDriver.h"

namespace gadrotool {

struct SvfPlaySettings {
  bool skipWaits = false;
  // FREQUENCY: the cable's TCK is set to at most this rate; the rate asked for is given.
  std::function<void(double hz)> setFrequency;
  // TRST ON: a cable without a reset line resets the TAP by TMS instead; told once.
  std::function<void(const std::string& warning)> warn;
};

class SvfPlay {
 public:
  SvfPlay(stapl::JtagPort& port, SvfPlaySettings settings) : m_port(port), m_tap(port), m_settings(std::move(settings)) {}

  // Plays one statement; false with a message ("line N: ...") at a TDO that does not match or a
  // statement that cannot be played. The TAP is then where the statement left it.
  bool Play(const svf::Statement& statement, std::string& error);

  std::uint64_t Clocks() const { return m_tap.Clocks(); }

 private:
  // The fields of one kind of scan: each kept for the next scan of that kind of the same length.
  struct ScanFields {
    std::uint32_t length = 0;
    stapl::BitVector tdi, tdo, mask, smask;
    bool haveTdi = false;
  };
  bool Fields(const svf::Statement& statement, ScanFields& fields, bool& compare, std::string& error);
  bool Scan(const svf::Statement& statement, bool instruction, std::string& error);
  bool Runtest(const svf::Statement& statement, std::string& error);
  bool State(const svf::Statement& statement, std::string& error);

  stapl::JtagPort& m_port;
  stapl::TapDriver m_tap;
  SvfPlaySettings m_settings;
  ScanFields m_sir, m_sdr, m_hir, m_tir, m_hdr, m_tdr;
  stapl::TapState m_endIr = stapl::TapState::Idle;
  stapl::TapState m_endDr = stapl::TapState::Idle;
  stapl::TapState m_runState = stapl::TapState::Idle;
  stapl::TapState m_runEnd = stapl::TapState::Idle;
  bool m_trstTold = false;
};

}  // namespace gadrotool
