#include "TapController.h"

#include "BitVector.h"
#include "ClockBits.h"

namespace simdevice {

const char* TapStateName(TapState state)
{
    static const char* const names[] = {
        "Test-Logic-Reset", "Run-Test/Idle", "Select-DR-Scan", "Capture-DR", "Shift-DR", "Exit1-DR",
        "Pause-DR", "Exit2-DR", "Update-DR", "Select-IR-Scan", "Capture-IR", "Shift-IR", "Exit1-IR",
        "Pause-IR", "Exit2-IR", "Update-IR",
    };
    return names[static_cast<int>(state)];
}

TapController::TapController(JtagDevice& device) : m_device(device) {}

void TapController::Reset()
{
    m_state = TapState::TestLogicReset;
    m_instruction = kIdcodeInstruction;
    m_tdo = false;
    m_device.TestLogicReset();
}

void TapController::ShiftDrBit(bool tdi)
{
    // The register shifts toward bit 0; TDI enters at the top of the instruction's register.
    m_dr.lo = (m_dr.lo >> 1) | (m_dr.hi << 63);
    m_dr.hi >>= 1;
    m_dr.SetBit(m_drLength - 1, tdi);
    ++m_shifted;
}

namespace {

// A register value as one 128-bit number, for shifts across its two words.
using Wide = unsigned __int128;

Wide ToWide(const Bits128& value) { return (static_cast<Wide>(value.hi) << 64) | value.lo; }
Bits128 FromWide(Wide value) { return Bits128{static_cast<std::uint64_t>(value), static_cast<std::uint64_t>(value >> 64)}; }
// The bits below count (1 to 128).
Wide LowBits(unsigned count) { return count >= 128 ? ~Wide{0} : (Wide{1} << count) - 1; }

// count bits (at most 128) of words from bit position at.
Wide ReadBits(const std::uint64_t* words, std::uint64_t at, unsigned count)
{
    Wide value = 0;
    if (count > 64)
        value = static_cast<Wide>(stapl::ReadBits64(words, at + 64, count - 64)) << 64;
    if (count > 0)
        value |= stapl::ReadBits64(words, at, count < 64 ? count : 64);
    return value;
}

// The first count bits (at most 128) of value into words from bit position at.
void WriteBits(std::uint64_t* words, std::uint64_t at, Wide value, unsigned count)
{
    if (count > 0)
        stapl::WriteBits64(words, at, static_cast<std::uint64_t>(value), count < 64 ? count : 64);
    if (count > 64)
        stapl::WriteBits64(words, at + 64, static_cast<std::uint64_t>(value >> 64), count - 64);
}

}  // namespace

void TapController::ShiftDrBits(const std::uint64_t* tdi, std::uint64_t* tdo, std::uint64_t from, std::uint64_t to)
{
    // Clocked one by one, the register shifts toward bit 0 and its top bit takes TDI: seen as one
    // stream, the register followed by the TDI bits, each clock moves a window of its length one bit
    // along that stream, and TDO before each clock is the bit at the window's start (bits above the
    // register's length, which no bit of the window passes, move down with the shifts).
    if (to <= from)
        return;
    const std::uint64_t count = to - from;
    const unsigned length = m_drLength;
    const Wide whole = ToWide(m_dr), own = LowBits(length), window = whole & own;
    if (tdo != nullptr) {
        WriteBits(tdo, from, window, count < length ? static_cast<unsigned>(count) : length);
        SetClockBit(tdo, from, m_tdo);
        if (count > length)
            stapl::CopyBits(tdi, from, tdo, from + length, count - length);
    }
    Wide next = 0;
    if (count >= length) {
        next = ReadBits(tdi, to - length, length);
    } else {
        const auto shifted = static_cast<unsigned>(count);
        next = (window >> shifted) | (ReadBits(tdi, from, shifted) << (length - shifted));
    }
    if (count < 128)
        next |= (whole >> count) & ~own;
    m_dr = FromWide(next);
    // The count of clocks wraps as one counted clock by clock would.
    m_shifted += static_cast<unsigned>(count);
    m_tdo = (next & 1) != 0;
}

void TapController::RisingEdge(bool tms, bool tdi)
{
    // The action of the current state happens on this edge, then the state advances.
    switch (m_state) {
    case TapState::CaptureDr:
        m_drLength = m_device.RegisterLength(m_instruction);
        m_dr = m_device.CaptureDr(m_instruction);
        m_shifted = 0;
        break;
    case TapState::ShiftDr:
        ShiftDrBit(tdi);
        break;
    case TapState::CaptureIr:
        m_ir = kIrCapture;
        break;
    case TapState::ShiftIr:
        m_ir = static_cast<std::uint8_t>((m_ir >> 1) | (tdi ? 0x80 : 0x00));
        break;
    default:
        break;
    }

    const TapState previous = m_state;
    m_state = NextTapState(m_state, tms);
    // Update and reset act on entering their state (the falling edge of 1149.1, earlier than any
    // further scan can observe).
    if (m_state == TapState::UpdateDr) {
        m_device.UpdateDr(m_instruction, m_dr, m_shifted);
    } else if (m_state == TapState::UpdateIr) {
        m_instruction = m_ir;
        m_device.UpdateIr(m_instruction);
    } else if (m_state == TapState::TestLogicReset && previous != TapState::TestLogicReset) {
        m_instruction = kIdcodeInstruction;
        m_device.TestLogicReset();
    }
}

void TapController::Clocks(const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo, std::uint64_t from,
                           std::uint64_t to)
{
    // The TDO bits of the clocks played one by one since start, written out together.
    std::uint64_t start = from, levels = 0;
    unsigned played = 0;
    const auto writeTdo = [&] {
        if (tdo != nullptr && played > 0)
            stapl::WriteBits64(tdo, start, levels, played);
        levels = 0;
        played = 0;
    };
    for (std::uint64_t i = from; i < to;) {
        const bool level = ClockBit(tms, i);
        if (!level && m_state == TapState::ShiftDr) {
            // The bits of a data scan: the state stays until TMS rises.
            writeTdo();
            const std::uint64_t end = EndOfRun(tms, i, to, false);
            ShiftDrBits(tdi, tdo, i, end);
            i = end;
            continue;
        }
        const bool holding = Holds(level);
        if (played == 0)
            start = i;
        levels |= static_cast<std::uint64_t>(m_tdo) << played;
        RisingEdge(level, ClockBit(tdi, i));
        FallingEdge();
        ++i;
        if (++played == 64)
            writeTdo();
        if (holding) {
            // Each further clock of this TMS leaves the TAP where it is, TDO as this one set it.
            writeTdo();
            const std::uint64_t end = EndOfRun(tms, i, to, level);
            if (tdo != nullptr)
                SetClockBits(tdo, i, end, m_tdo);
            i = end;
        }
    }
    writeTdo();
}

}  // namespace simdevice
