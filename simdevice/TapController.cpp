#include "TapController.h"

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

void TapController::ShiftDrBits(const std::uint64_t* tdi, std::uint64_t* tdo, std::uint64_t from, std::uint64_t to)
{
    for (std::uint64_t i = from; i < to; ++i) {
        if (tdo != nullptr) {
            const std::uint64_t mask = std::uint64_t{1} << (i % 64);
            tdo[i / 64] = m_tdo ? tdo[i / 64] | mask : tdo[i / 64] & ~mask;
        }
        ShiftDrBit(((tdi[i / 64] >> (i % 64)) & 1) != 0);
        m_tdo = m_dr.Bit(0);
    }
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
