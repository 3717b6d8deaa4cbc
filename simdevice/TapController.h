// IEEE 1149.1 TAP controller with an 8-bit instruction register, driving a JtagDevice.
#pragma once

#include "Bits128.h"

#include <cstdint>

namespace simdevice {

enum class TapState {
    TestLogicReset,
    RunTestIdle,
    SelectDrScan,
    CaptureDr,
    ShiftDr,
    Exit1Dr,
    PauseDr,
    Exit2Dr,
    UpdateDr,
    SelectIrScan,
    CaptureIr,
    ShiftIr,
    Exit1Ir,
    PauseIr,
    Exit2Ir,
    UpdateIr,
};

const char* TapStateName(TapState state);
inline TapState NextTapState(TapState state, bool tms)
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

// What the TAP needs from the device behind it: the data register of each instruction.
class JtagDevice {
public:
    virtual ~JtagDevice() = default;
    // From 1 to 128 bits.
    virtual unsigned RegisterLength(std::uint8_t instruction) const = 0;
    virtual Bits128 CaptureDr(std::uint8_t instruction) = 0;
    // shiftedBits counts the Shift-DR clocks since Capture-DR (it may differ from the length).
    virtual void UpdateDr(std::uint8_t instruction, const Bits128& value, unsigned shiftedBits) = 0;
    virtual void UpdateIr(std::uint8_t instruction) = 0;
    virtual void TestLogicReset() = 0;
};

class TapController {
public:
    static constexpr std::uint8_t kIdcodeInstruction = 0x0F;
    static constexpr std::uint8_t kIrCapture = 0x01;
    static constexpr unsigned kIrLength = 8;

    explicit TapController(JtagDevice& device);

    // One rising edge of TCK with the given TMS and TDI levels.
    void RisingEdge(bool tms, bool tdi);
    // One falling edge of TCK: TDO takes the low bit of the register being shifted, 0 outside the
    // shift states. As in IEEE 1149.1, TDO changes only here, so a player that samples TDO just
    // after a rising edge reads the same bit as one that samples just before it.
    void FallingEdge()
    {
        if (m_state == TapState::ShiftDr)
            m_tdo = m_dr.Bit(0);
        else
            m_tdo = m_state == TapState::ShiftIr && (m_ir & 1U) != 0;
    }
    // True when a rising edge with this TMS changes nothing: the TAP is in a stable state that
    // this TMS holds (Test-Logic-Reset, Run-Test/Idle, Pause-DR, Pause-IR), where no register
    // shifts and TDO is 0 after the falling edge.
    bool Holds(bool tms) const
    {
        switch (m_state) {
        case TapState::TestLogicReset:
            return tms;
        case TapState::RunTestIdle:
        case TapState::PauseDr:
        case TapState::PauseIr:
            return !tms;
        default:
            return false;
        }
    }
    // Clocks from to to (bit positions of the vectors, ClockBits.h), each a rising and a falling
    // edge, with TDO before each rising edge into tdo when it is not null. A run of clocks that
    // holds a stable state is passed over (such clocks change nothing; the long waits of a program
    // arrive this way over a cable), and the bits of a data scan are shifted a word at a time.
    void Clocks(const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo, std::uint64_t from,
                std::uint64_t to);
    // Clocks from to to (bit positions of the vectors) with TMS low while in Shift-DR, where the
    // state stays: each shifts its TDI bit into the data register and, when tdo is not null, sets
    // its TDO bit to the level before its rising edge (the bit the falling edge before put out).
    void ShiftDrBits(const std::uint64_t* tdi, std::uint64_t* tdo, std::uint64_t from, std::uint64_t to);
    // TRST asserted.
    void Reset();
    // The level on TDO, as the last falling edge of TCK set it.
    bool Tdo() const { return m_tdo; }

    TapState State() const { return m_state; }
    std::uint8_t Instruction() const { return m_instruction; }

private:
    void ShiftDrBit(bool tdi);

    JtagDevice& m_device;
    TapState m_state = TapState::TestLogicReset;
    std::uint8_t m_instruction = kIdcodeInstruction;
    std::uint8_t m_ir = 0;
    Bits128 m_dr;
    unsigned m_drLength = 1;
    unsigned m_shifted = 0;
    bool m_tdo = false;
};

}  // namespace simdevice
