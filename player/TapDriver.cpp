#include "TapDriver.h"

#include <algorithm>

#include "BitVector.h"

namespace stapl {

namespace {
constexpr int kResetClocks = 5;
// Room for the moves before and after a scan: the reset clocks and two paths of at most 8 clocks.
constexpr std::uint64_t kMoveRoom = 64;
}  // namespace

void TapDriver::Piece::Start(std::uint64_t capacity)
{
    const std::size_t words = static_cast<std::size_t>((capacity + 63) / 64);
    tms.assign(words, 0);
    tdi.assign(words, 0);
    length = 0;
}

void TapDriver::Piece::Add(bool tmsLevel)
{
    if (tmsLevel)
        tms[length / 64] |= std::uint64_t{1} << (length % 64);
    ++length;
}

void TapDriver::AddMove(TapState target)
{
    if (!known_) {
        for (int i = 0; i < kResetClocks; ++i)
            piece_.Add(true);
        state_ = TapState::Reset;
        known_ = true;
    }
    const TapPath& path = ShortestPath(state_, target);
    for (int i = 0; i < path.length; ++i)
        piece_.Add(((path.tms >> i) & 1) != 0);
    state_ = target;
}

void TapDriver::Send(std::uint64_t* tdo)
{
    if (piece_.length == 0)
        return;
    port_.Shift(piece_.length, piece_.tms.data(), piece_.tdi.data(), tdo);
    clocks_ += piece_.length;
}

void TapDriver::MoveTo(TapState target)
{
    piece_.Start(kMoveRoom);
    AddMove(target);
    Send(nullptr);
}

void TapDriver::Hold(std::uint64_t cycles)
{
    if (cycles == 0)
        return;
    port_.ClockRepeat(HoldingTms(state_), false, cycles);
    clocks_ += cycles;
}

void TapDriver::Shift(bool instruction, const std::uint64_t* tdi, std::uint32_t count, std::uint64_t* tdo, TapState end)
{
    piece_.Start(count + kMoveRoom);
    // Through Capture on every scan: from a pause state the shortest path to the shift state would
    // resume the previous scan without its Update and this one's Capture.
    AddMove(instruction ? TapState::IrCapture : TapState::DrCapture);
    AddMove(instruction ? TapState::IrShift : TapState::DrShift);
    const std::uint64_t first = piece_.length;
    if (count > 0) {
        CopyBits(tdi, 0, piece_.tdi.data(), first, count);
        piece_.length += count;
        // The scan's last bit leaves the shift state.
        piece_.tms[(piece_.length - 1) / 64] |= std::uint64_t{1} << ((piece_.length - 1) % 64);
    }
    state_ = instruction ? TapState::IrExit1 : TapState::DrExit1;
    AddMove(end);
    if (tdo == nullptr) {
        Send(nullptr);
        return;
    }
    tdo_.assign(piece_.tms.size(), 0);
    Send(tdo_.data());
    std::fill(tdo, tdo + (count + 63) / 64, 0);
    CopyBits(tdo_.data(), first, tdo, 0, count);
}

}  // namespace stapl
