// The simulated device's TDO changes on the falling edge of TCK, as IEEE 1149.1 devices do: a player
// that samples TDO while TCK is low (OpenOCD's remote_bitbang) and one that samples it just after
// raising TCK read the same bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "BitbangServer.h"
#include "FlashDevice.h"
#include "TapController.h"

using namespace simdevice;

namespace {

constexpr std::uint32_t kIdcode = 0x0F1041CF;

DeviceConfig Die()
{
    DeviceConfig config;
    config.idcode = kIdcode;
    return config;
}

bool Bit(std::uint32_t value, unsigned bit) { return ((value >> bit) & 1U) != 0; }

// Full TCK cycles with these TMS levels (TDI low).
void Cycles(TapController& tap, std::initializer_list<bool> tmsLevels)
{
    for (const bool tms : tmsLevels) {
        tap.RisingEdge(tms, false);
        tap.FallingEdge();
    }
}

TEST(TdoTiming, EachBitAppearsWhenTckFallsAndHoldsAcrossTheRisingEdge)
{
    FlashDevice device(Die());
    TapController tap(device);
    Cycles(tap, {true, true, true, true, true, false, true, false});  // reset, Run-Test/Idle, to Capture-DR
    tap.RisingEdge(false, false);  // captures IDCODE and enters Shift-DR
    ASSERT_EQ(tap.State(), TapState::ShiftDr);
    EXPECT_FALSE(tap.Tdo()) << "TDO is driven only once TCK has fallen in Shift-DR";
    tap.FallingEdge();
    for (unsigned bit = 0; bit < 31; ++bit) {
        EXPECT_EQ(tap.Tdo(), Bit(kIdcode, bit)) << "bit " << bit << " while TCK is low";
        tap.RisingEdge(false, false);
        EXPECT_EQ(tap.Tdo(), Bit(kIdcode, bit)) << "bit " << bit << " just after the rising edge that shifts it out";
        tap.FallingEdge();
    }
    EXPECT_EQ(tap.Tdo(), Bit(kIdcode, 31));
}

TEST(TdoTiming, TdoIsDrivenFromTheFallingEdgeInAShiftStateToTheFallingEdgeAfterIt)
{
    FlashDevice device(Die());
    TapController tap(device);
    Cycles(tap, {true, true, true, true, true, false, true, true, false});  // to Capture-IR
    tap.RisingEdge(false, false);  // Capture-IR loads 0x01, the TAP enters Shift-IR
    EXPECT_FALSE(tap.Tdo());
    tap.FallingEdge();
    EXPECT_TRUE(tap.Tdo()) << "bit 0 of the captured 0x01";
    tap.RisingEdge(true, false);  // the last shift: to Exit1-IR
    ASSERT_EQ(tap.State(), TapState::Exit1Ir);
    EXPECT_TRUE(tap.Tdo()) << "TDO holds until TCK falls";
    tap.FallingEdge();
    EXPECT_FALSE(tap.Tdo()) << "not driven outside Shift-IR";
}

// remote_bitbang commands for one TCK cycle: TCK low, then high, with the levels of TMS and TDI.
char Low(bool tms) { return tms ? '2' : '0'; }
char High(bool tms) { return tms ? '6' : '4'; }

// The 32 IDCODE bits as a remote_bitbang player reads them from Shift-DR, 'R' placed by readBeforeRise
// between TCK falling and rising (OpenOCD) or after TCK rose.
std::uint32_t IdcodeReadOverBitbang(bool readBeforeRise)
{
    FlashDevice device(Die());
    TapController tap(device);
    BitbangDecoder decoder(tap);
    std::string commands;
    for (const bool tms : {true, true, true, true, true, false, true, false, false}) {
        commands += Low(tms);
        commands += High(tms);
    }
    for (unsigned bit = 0; bit < 32; ++bit) {
        const bool last = bit == 31;
        commands += Low(last);
        commands += readBeforeRise ? std::string{'R', High(last)} : std::string{High(last), 'R'};
    }
    std::string replies;
    decoder.Feed(commands.data(), commands.size(), replies);
    EXPECT_EQ(replies.size(), 32U);
    std::uint32_t value = 0;
    for (std::size_t bit = 0; bit < replies.size(); ++bit)
        value |= static_cast<std::uint32_t>(replies[bit] == '1') << bit;
    return value;
}

TEST(TdoTiming, PlayersSamplingBeforeOrAfterTheRisingEdgeReadTheSameIdcode)
{
    EXPECT_EQ(IdcodeReadOverBitbang(true), kIdcode);
    EXPECT_EQ(IdcodeReadOverBitbang(false), kIdcode);
}

}  // namespace
