#include "TapController.h"

#include "BitVector.h"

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

TapState NextTapState(TapState state, bool tms)
{
    using S = TapState;
    switch (state) {
    case S::TestLogicReset: return tms ? S::TestLogicReset : S::RunTestIdle;
    case S::RunTestIdle: return tms ? S::SelectDrScan : S::RunTestIdle;
    case S::SelectDrScan: return tms ? S::SelectIrScan : S::CaptureDr;
    case S::CaptureDr: return tms ? S::Exit1Dr : S::ShiftDr;
    case S::ShiftDr: return tms ? S::Exit1Dr : S::ShiftDr;
    case S::Exit1Dr: return tms ? S::UpdateDr : S::PauseDr;
    case S::PauseDr: return tms ? S::Exit2Dr : S::PauseDr;
    case S::Exit2Dr: return tms ? S::UpdateDr : S::ShiftDr;
    case S::UpdateDr: return tms ? S::SelectDrScan : S::RunTestIdle;
    case S::SelectIrScan: return tms ? S::TestLogicReset : S::CaptureIr;
    case S::CaptureIr: return tms ? S::Exit1Ir : S::ShiftIr;
    case S::ShiftIr: return tms ? S::Exit1Ir : S::ShiftIr;
    case S::Exit1Ir: return tms ? S::UpdateIr : S::PauseIr;
    case S::PauseIr: return tms ? S::Exit2Ir : S::PauseIr;
    case S::Exit2Ir: return tms ? S::UpdateIr : S::ShiftIr;
    case S::UpdateIr: return tms ? S::SelectDrScan : S::RunTestIdle;
    }
    return S::TestLogicReset;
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

// Bits first.. of a register value (first < 128), the bits past the end 0.
Bits128 ShiftedDown(const Bits128& value, std::uint64_t first)
{
    if (first >= 128)
        return Bits128{};
    if (first >= 64)
        return Bits128{value.hi >> (first - 64), 0};
    if (first == 0)
        return value;
    return Bits128{(value.lo >> first) | (value.hi << (64 - first)), value.hi >> first};
}

// The value moved up by count bits (count < 128), its top bits dropped.
Bits128 ShiftedUp(const Bits128& value, unsigned count)
{
    if (count >= 64)
        return Bits128{0, value.lo << (count - 64)};
    if (count == 0)
        return value;
    return Bits128{value.lo << count, (value.hi << count) | (value.lo >> (64 - count))};
}

// The bits of value below count (1..128), or those from count up.
Bits128 Below(const Bits128& value, unsigned count)
{
    if (count >= 128)
        return value;
    if (count >= 64)
        return Bits128{value.lo, value.hi & ((std::uint64_t{1} << (count - 64)) - 1)};
    return Bits128{value.lo & ((std::uint64_t{1} << count) - 1), 0};
}
Bits128 FromUp(const Bits128& value, unsigned count)
{
    const Bits128 low = Below(value, count);
    return Bits128{value.lo & ~low.lo, value.hi & ~low.hi};
}

// count bits (at most 128) of words from bit position at.
Bits128 ReadBits(const std::uint64_t* words, std::uint64_t at, unsigned count)
{
    std::uint64_t value[2] = {0, 0};
    stapl::CopyBits(words, at, value, 0, count);
    return Bits128{value[0], value[1]};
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
    const Bits128 window = Below(m_dr, length);
    if (tdo != nullptr) {
        const unsigned fromRegister = count < length ? static_cast<unsigned>(count) : length;
        const std::uint64_t words[2] = {window.lo, window.hi};
        stapl::CopyBits(words, 0, tdo, from, fromRegister);
        const std::uint64_t mask = std::uint64_t{1} << (from % 64);
        tdo[from / 64] = m_tdo ? tdo[from / 64] | mask : tdo[from / 64] & ~mask;
        if (count > length)
            stapl::CopyBits(tdi, from, tdo, from + length, count - length);
    }
    Bits128 next = count >= length ? ReadBits(tdi, to - length, length)
                                   : ShiftedDown(window, count);
    if (count < length) {
        const Bits128 entered = ShiftedUp(ReadBits(tdi, from, static_cast<unsigned>(count)), length - static_cast<unsigned>(count));
        next = Bits128{next.lo | entered.lo, next.hi | entered.hi};
    }
    const Bits128 above = FromUp(ShiftedDown(m_dr, count), length);
    m_dr = Bits128{next.lo | above.lo, next.hi | above.hi};
    // The count of clocks wraps as one counted clock by clock would.
    m_shifted += static_cast<unsigned>(count);
    m_tdo = m_dr.Bit(0);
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

}  // namespace simdevice
