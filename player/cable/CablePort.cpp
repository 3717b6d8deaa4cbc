/*
 * Carries the player's clocks to a Cable as packed TMS and TDI bytes and keeps a running count of
 * them in clocks_. Shift turns words into bytes through AsBytes, while ClockRepeat builds constant
 * vectors of its own. A call that wants TDO flushes the cable before it looks at the result,
 * because the cable may fill the buffer only then. The byte vectors are members so that their
 * memory is reused from call to call.
 */
#include "CablePort.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace cable {

namespace {

// A run of idle clocks goes to the cable in pieces of this many clocks.
constexpr std::uint64_t kRepeatPiece = std::uint64_t{1} << 20;

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

}  // namespace

const std::uint8_t* CablePort::AsBytes(const std::uint64_t* words, std::uint64_t count, std::vector<std::uint8_t>& scratch)
{
    // Words of 64 bits in memory of a little-endian machine are the cable's byte order already.
    if (kLittleEndian)
        return reinterpret_cast<const std::uint8_t*>(words);
    // A last partial byte counts as a whole one: 70 bits give 9 bytes, and byte 8 is the low byte
    // of words[1].
    const std::uint64_t bytes = (count + 7) / 8;
    scratch.resize(bytes);
    for (std::uint64_t k = 0; k < bytes; ++k)
        scratch[k] = static_cast<std::uint8_t>(words[k / 8] >> (8 * (k % 8)));
    return scratch.data();
}

bool CablePort::Clock(bool tms, bool tdi)
{
    const std::uint8_t tmsByte = tms ? 1 : 0;
    const std::uint8_t tdiByte = tdi ? 1 : 0;
    std::uint8_t tdoByte = 0;
    cable_.Shift(1, &tmsByte, &tdiByte, &tdoByte);
    cable_.Flush();
    ++clocks_;
    return (tdoByte & 1) != 0;
}

void CablePort::ClockRepeat(bool tms, bool tdi, std::uint64_t count)
{
    // Sized for the first piece, which is the longest, so the same two buffers serve every later
    // piece. A count of 0 leaves them empty and the loop does not run.
    const std::size_t bytes = static_cast<std::size_t>((std::min(count, kRepeatPiece) + 7) / 8);
    constantTms_.assign(bytes, tms ? 0xFF : 0x00);
    constantTdi_.assign(bytes, tdi ? 0xFF : 0x00);
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t piece = std::min(kRepeatPiece, count - done);
        cable_.Shift(static_cast<std::size_t>(piece), constantTms_.data(), constantTdi_.data(), nullptr);
        done += piece;
        clocks_ += piece;
    }
}

void CablePort::Shift(std::uint64_t count, const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo)
{
    if (count == 0)
        return;
    const std::uint8_t* tmsBytes = AsBytes(tms, count, tms_);
    const std::uint8_t* tdiBytes = AsBytes(tdi, count, tdi_);
    if (tdo == nullptr) {
        cable_.Shift(static_cast<std::size_t>(count), tmsBytes, tdiBytes, nullptr);
        clocks_ += count;
        return;
    }
    const std::uint64_t bytes = (count + 7) / 8;
    tdo_.assign(bytes, 0);
    cable_.Shift(static_cast<std::size_t>(count), tmsBytes, tdiBytes, tdo_.data());
    // Counted before the flush, so that a flush that throws still leaves these clocks in the
    // total.
    clocks_ += count;
    cable_.Flush();
    // The loop below ORs bytes into the words, so old contents must go first.
    std::fill(tdo, tdo + (count + 63) / 64, 0);
    for (std::uint64_t k = 0; k < bytes; ++k)
        tdo[k / 8] |= static_cast<std::uint64_t>(tdo_[k]) << (8 * (k % 8));
}

void CablePort::Delay(std::uint64_t microseconds)
{
    cable_.Flush();
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

}  // namespace cable
