// A data scan shifted a word at a time (TapController::ShiftDrBits) leaves the TAP and its device as
// the same clocks one by one do: the same TDO bits, the same register at Update-DR with the same
// count of shifted bits, for every register length, captured bits beyond the length included.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "TapController.h"

using namespace simdevice;

namespace {

// A device of one data register of a chosen length, capturing a chosen value, that records each
// update.
class RecordingDevice : public JtagDevice {
public:
    RecordingDevice(unsigned length, Bits128 captured) : m_length(length), m_captured(captured) {}
    unsigned RegisterLength(std::uint8_t) const override { return m_length; }
    Bits128 CaptureDr(std::uint8_t) override { return m_captured; }
    void UpdateDr(std::uint8_t, const Bits128& value, unsigned shiftedBits) override
    {
        updates += HexDigits(value, 32) + " after " + std::to_string(shiftedBits) + "\n";
    }
    void UpdateIr(std::uint8_t) override {}
    void TestLogicReset() override {}

    std::string updates;

private:
    unsigned m_length;
    Bits128 m_captured;
};

void Clock(TapController& tap, bool tms, bool tdi)
{
    tap.RisingEdge(tms, tdi);
    tap.FallingEdge();
}

// From Test-Logic-Reset through Capture-DR into Shift-DR, with TCK fallen there or not yet (TDO
// then still as Capture-DR left it).
void EnterShiftDr(TapController& tap, bool fallen = true)
{
    for (const bool tms : {true, true, true, true, true, false, true, false})
        Clock(tap, tms, false);
    tap.RisingEdge(false, false);
    if (fallen)
        tap.FallingEdge();
    ASSERT_EQ(tap.State(), TapState::ShiftDr);
}

bool Bit(const std::vector<std::uint64_t>& words, std::uint64_t i) { return ((words[i / 64] >> (i % 64)) & 1) != 0; }

// Shift lengths around the edges of the register and of the words.
std::uint64_t RandomCount(std::mt19937_64& random, unsigned length)
{
    switch (random() % 4) {
    case 0: return random() % 4;
    case 1: return (length < 2 ? 0 : length - 2) + random() % 5;
    case 2: return 62 + random() % 5 + 64 * (random() % 3);
    default: return random() % 700;
    }
}

TEST(TapShiftDr, AWholeShiftLeavesTdoAndTheRegisterAsItsClocksOneByOne)
{
    std::mt19937_64 random(26);
    for (unsigned length = 1; length <= 128; ++length) {
        for (int round = 0; round < 12; ++round) {
            // Captured bits beyond the length too: they move down with the shifts but never out.
            const Bits128 captured{random(), random()};
            RecordingDevice wholeDevice(length, captured), clockedDevice(length, captured);
            TapController whole(wholeDevice), clocked(clockedDevice);
            const bool fallen = round % 2 == 0;
            EnterShiftDr(whole, fallen);
            EnterShiftDr(clocked, fallen);
            // One scan in up to three shifts, each from a random bit of the vectors.
            std::string wrong;
            const int pieces = 1 + static_cast<int>(random() % 3);
            for (int piece = 0; piece < pieces; ++piece) {
                const std::uint64_t from = random() % 130;
                const std::uint64_t to = from + RandomCount(random, length);
                std::vector<std::uint64_t> tdi(to / 64 + 2), tdo(to / 64 + 2);
                for (std::uint64_t& word : tdi)
                    word = random();
                for (std::uint64_t& word : tdo)
                    word = random();
                const std::vector<std::uint64_t> before = tdo;
                whole.ShiftDrBits(tdi.data(), tdo.data(), from, to);
                for (std::uint64_t i = 0; i < tdo.size() * 64; ++i) {
                    const bool expected = i >= from && i < to ? clocked.Tdo() : Bit(before, i);
                    if (i >= from && i < to)
                        Clock(clocked, false, Bit(tdi, i));
                    if (Bit(tdo, i) != expected)
                        wrong += " " + std::to_string(i);
                }
                ASSERT_EQ(whole.Tdo(), clocked.Tdo());
            }
            EXPECT_EQ(wrong, "") << "length " << length << ": TDO bits wrong or outside the shift changed";
            // To Update-DR, where the device takes the register.
            for (const bool tms : {true, true, false}) {
                Clock(whole, tms, false);
                Clock(clocked, tms, false);
            }
            ASSERT_FALSE(clockedDevice.updates.empty());
            EXPECT_EQ(wholeDevice.updates, clockedDevice.updates) << "length " << length;
        }
    }
}

TEST(TapShiftDr, AShiftWithoutTdoLeavesTheRegisterAsOneWithIt)
{
    std::mt19937_64 random(126);
    for (const unsigned length : {1u, 26u, 64u, 65u, 128u}) {
        const Bits128 captured{random(), random()};
        RecordingDevice withDevice(length, captured), withoutDevice(length, captured);
        TapController with(withDevice), without(withoutDevice);
        EnterShiftDr(with);
        EnterShiftDr(without);
        std::vector<std::uint64_t> tdi(8), tdo(8);
        for (std::uint64_t& word : tdi)
            word = random();
        with.ShiftDrBits(tdi.data(), tdo.data(), 3, 3 + length + 17);
        without.ShiftDrBits(tdi.data(), nullptr, 3, 3 + length + 17);
        EXPECT_EQ(with.Tdo(), without.Tdo());
        for (const bool tms : {true, true}) {
            Clock(with, tms, false);
            Clock(without, tms, false);
        }
        EXPECT_EQ(withDevice.updates, withoutDevice.updates) << "length " << length;
    }
}

}  // namespace
