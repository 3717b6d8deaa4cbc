#include "SvfPlay.h"

#include <cmath>
#include <cstdlib>

namespace gadrotool {

namespace {

using stapl::BitVector;
using stapl::TapState;

std::string At(const svf::Statement& statement) { return "line " + std::to_string(statement.line) + ": "; }

bool ParseCount(const std::string& text, std::uint64_t& count) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) {
    // SVF writes counts as reals too ("1.0E+03"): take those that are whole.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(value >= 0) || value > 1e18 || value != std::floor(value)) return false;
    count = static_cast<std::uint64_t>(value);
    return true;
  }
  count = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

bool ParseReal(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && value >= 0 && std::isfinite(value);
}

// "(0F1041CF)": most significant digit first; bit 0 is the first bit shifted.
bool ParseValue(const std::string& text, std::uint32_t length, BitVector& bits) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  bits.Resize(length);
  std::uint32_t bit = 0;
  for (std::size_t i = text.size() - 1; i-- > 1;) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    for (int k = 0; k < 4; ++k, ++bit) {
      const bool set = ((digit >> k) & 1) != 0;
      if (bit < length) bits.Set(bit, set);
      else if (set) return false;  // a bit at or above the length
    }
  }
  return true;
}

std::string HexOf(const BitVector& bits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint32_t at = (bits.size() + 3) / 4 * 4; at > 0; at -= 4) {
    int digit = 0;
    for (int k = 3; k >= 0; --k) {
      const std::uint32_t bit = at - 4 + static_cast<std::uint32_t>(k);
      digit = digit * 2 + (bit < bits.size() && bits.Get(bit) ? 1 : 0);
    }
    hex += kDigits[digit];
  }
  return hex.size() > 40 ? hex.substr(0, 40) + "..." : hex;
}

BitVector Ones(std::uint32_t length) {
  BitVector bits(length);
  for (std::uint32_t i = 0; i < length; ++i) bits.Set(i, true);
  return bits;
}

bool IsStable(TapState state) { return stapl::IsStableState(state); }

}  // namespace

bool SvfPlay::Fields(const svf::Statement& statement, ScanFields& fields, bool& compare, std::string& error) {
  const std::vector<svf::Word>& words = statement.words;
  const std::string& command = words[0].text;
  std::uint64_t length = 0;
  if (words.size() < 2 || words[1].value || !ParseCount(words[1].text, length) || length > 0xFFFFFFF0ULL) {
    error = At(statement) + command + " without a length";
    return false;
  }
  const auto n = static_cast<std::uint32_t>(length);
  if (n != fields.length) {
    // A new length keeps nothing of the previous scan: the masks care for every bit again.
    fields.length = n;
    fields.haveTdi = n == 0;
    fields.tdi.Resize(n);
    fields.mask = Ones(n);
    fields.smask = Ones(n);
  }
  compare = false;
  for (std::size_t i = 2; i < words.size(); i += 2) {
    const std::string& name = words[i].text;
    if (i + 1 >= words.size() || !words[i + 1].value) {
      error = At(statement) + command + ": " + name + " without a value";
      return false;
    }
    BitVector* target = name == "TDI" ? &fields.tdi : name == "TDO" ? &fields.tdo : name == "MASK" ? &fields.mask
                                                    : name == "SMASK" ? &fields.smask : nullptr;
    if (target == nullptr) {
      error = At(statement) + command + ": unknown field " + name;
      return false;
    }
    if (!ParseValue(words[i + 1].text, n, *target)) {
      error = At(statement) + command + " " + std::to_string(n) + ": " + name + " " + words[i + 1].text +
              " is not a hexadecimal value of at most " + std::to_string(n) + " bits";
      return false;
    }
    if (name == "TDI") fields.haveTdi = true;
    if (name == "TDO") compare = true;
  }
  if (!fields.haveTdi) {
    error = At(statement) + command + " " + std::to_string(n) + " has no TDI, and no earlier " + command +
            " of that length gives one";
    return false;
  }
  return true;
}

bool SvfPlay::Scan(const svf::Statement& statement, bool instruction, std::string& error) {
  ScanFields& data = instruction ? m_sir : m_sdr;
  const ScanFields& header = instruction ? m_hir : m_hdr;
  const ScanFields& trailer = instruction ? m_tir : m_tdr;
  bool compare = false;
  if (!Fields(statement, data, compare, error)) return false;
  // The header is shifted first, so that it reaches the devices nearest TDO; the trailer last.
  const std::uint32_t total = header.length + data.length + trailer.length;
  if (total == 0) return true;
  BitVector in(total);
  stapl::CopyBits(header.tdi.Words(), 0, in.Words(), 0, header.length);
  stapl::CopyBits(data.tdi.Words(), 0, in.Words(), header.length, data.length);
  stapl::CopyBits(trailer.tdi.Words(), 0, in.Words(), header.length + data.length, trailer.length);
  BitVector out(total);
  m_tap.Shift(instruction, in.Words(), total, compare ? out.Words() : nullptr, instruction ? m_endIr : m_endDr);
  if (!compare) return true;
  BitVector got(data.length);
  stapl::CopyBits(out.Words(), header.length, got.Words(), 0, data.length);
  for (std::uint32_t i = 0; i < data.length; ++i) {
    if (data.mask.Get(i) && got.Get(i) != data.tdo.Get(i)) {
      error = At(statement) + statement.words[0].text + " " + std::to_string(data.length) + ": TDO " + HexOf(got) +
              ", expected " + HexOf(data.tdo) + " under MASK " + HexOf(data.mask) + " (first differing bit " +
              std::to_string(i) + ")";
      return false;
    }
  }
  return true;
}

bool SvfPlay::Runtest(const svf::Statement& statement, std::string& error) {
  const std::vector<svf::Word>& words = statement.words;
  std::size_t i = 1;
  bool runStateGiven = false;
  if (i < words.size() && !words[i].value) {
    if (const auto state = stapl::TapStateFromName(words[i].text)) {
      if (!IsStable(*state)) {
        error = At(statement) + "RUNTEST in " + words[i].text + ", which is no stable state";
        return false;
      }
      m_runState = *state;
      runStateGiven = true;
      ++i;
    }
  }
  std::uint64_t cycles = 0;
  double minTime = 0;
  bool timed = false;
  for (; i < words.size(); ++i) {
    const std::string& word = words[i].text;
    if (word == "ENDSTATE" && i + 1 < words.size()) {
      const auto state = stapl::TapStateFromName(words[i + 1].text);
      if (!state || !IsStable(*state)) {
        error = At(statement) + "RUNTEST ENDSTATE " + words[i + 1].text + " is no stable state";
        return false;
      }
      m_runEnd = *state;
      runStateGiven = false;
      ++i;
    } else if (word == "MAXIMUM" && i + 2 < words.size() && words[i + 2].text == "SEC") {
      double maxTime = 0;
      if (!ParseReal(words[i + 1].text, maxTime)) {
        error = At(statement) + "RUNTEST MAXIMUM " + words[i + 1].text + " is not a time";
        return false;
      }
      i += 2;  // the wait never runs longer than it must: its shortest is taken
    } else if (i + 1 < words.size() && (words[i + 1].text == "TCK" || words[i + 1].text == "SCK")) {
      if (words[i + 1].text == "SCK") {
        error = At(statement) + "RUNTEST counts system clocks (SCK), which a JTAG cable does not drive";
        return false;
      }
      if (!ParseCount(word, cycles)) {
        error = At(statement) + "RUNTEST " + word + " TCK is not a count";
        return false;
      }
      ++i;
    } else if (i + 1 < words.size() && words[i + 1].text == "SEC") {
      if (!ParseReal(word, minTime)) {
        error = At(statement) + "RUNTEST " + word + " SEC is not a time";
        return false;
      }
      timed = true;
      ++i;
    } else {
      error = At(statement) + "RUNTEST: " + word + " is no part of its form";
      return false;
    }
  }
  if (runStateGiven) m_runEnd = m_runState;
  m_tap.MoveTo(m_runState);
  m_tap.Hold(cycles);
  if (timed && minTime > 0 && !m_settings.skipWaits) m_port.Delay(static_cast<std::uint64_t>(std::ceil(minTime * 1e6)));
  m_tap.MoveTo(m_runEnd);
  return true;
}

bool SvfPlay::State(const svf::Statement& statement, std::string& error) {
  if (statement.words.size() < 2) {
    error = At(statement) + "STATE without a state";
    return false;
  }
  for (std::size_t i = 1; i < statement.words.size(); ++i) {
    const auto state = stapl::TapStateFromName(statement.words[i].text);
    if (!state) {
      error = At(statement) + "STATE " + statement.words[i].text + " is no TAP state";
      return false;
    }
    if (i + 1 == statement.words.size() && !IsStable(*state)) {
      error = At(statement) + "STATE ends in " + statement.words[i].text + ", which is no stable state";
      return false;
    }
    m_tap.MoveTo(*state);
  }
  return true;
}

bool SvfPlay::Play(const svf::Statement& statement, std::string& error) {
  if (statement.words.empty()) return true;
  const std::vector<svf::Word>& words = statement.words;
  const std::string& command = words[0].text;
  bool unused = false;
  if (command == "SIR") return Scan(statement, true, error);
  if (command == "SDR") return Scan(statement, false, error);
  if (command == "HIR") return Fields(statement, m_hir, unused, error);
  if (command == "TIR") return Fields(statement, m_tir, unused, error);
  if (command == "HDR") return Fields(statement, m_hdr, unused, error);
  if (command == "TDR") return Fields(statement, m_tdr, unused, error);
  if (command == "RUNTEST") return Runtest(statement, error);
  if (command == "STATE") return State(statement, error);
  if (command == "ENDIR" || command == "ENDDR") {
    const auto state = words.size() == 2 ? stapl::TapStateFromName(words[1].text) : std::nullopt;
    if (!state || !IsStable(*state)) {
      error = At(statement) + command + " needs one stable state";
      return false;
    }
    (command == "ENDIR" ? m_endIr : m_endDr) = *state;
    return true;
  }
  if (command == "FREQUENCY") {
    if (words.size() == 1) return true;  // the cable's own rate, which it keeps
    double hz = 0;
    if (words.size() != 3 || words[2].text != "HZ" || !ParseReal(words[1].text, hz) || hz <= 0) {
      error = At(statement) + "FREQUENCY takes a rate in HZ";
      return false;
    }
    if (m_settings.setFrequency) m_settings.setFrequency(hz);
    return true;
  }
  if (command == "TRST") {
    const std::string mode = words.size() == 2 ? words[1].text : "";
    if (mode == "OFF" || mode == "Z" || mode == "ABSENT") return true;
    if (mode != "ON") {
      error = At(statement) + "TRST takes ON, OFF, Z or ABSENT";
      return false;
    }
    if (!m_trstTold && m_settings.warn) m_settings.warn("the cable has no TRST line: TRST ON resets the TAP by TMS");
    m_trstTold = true;
    m_tap.MoveTo(TapState::Reset);
    return true;
  }
  if (command == "PIO" || command == "PIOMAP") {
    error = At(statement) + command + " drives pins other than JTAG, which a JTAG cable does not have";
    return false;
  }
  error = At(statement) + "unknown SVF command " + command;
  return false;
}

}  // namespace gadrotool
