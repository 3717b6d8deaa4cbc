// A whole piece shifted into the in-process port (which passes over the clocks that hold a stable
// state) drives the TAPs exactly as the same clocks one by one: the same TDO bits, the same TAP
// states and instructions, the same device memories. And the remote_bitbang decoder, which passes
// over such writes too, leaves the TAPs (one, or a chain) as the clocks do.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BitbangServer.h"
#include "FlashDevice.h"
#include "SimJtagPort.h"
#include "StateJson.h"
#include "TapController.h"

using namespace simdevice;

namespace {

// TMS and TDI of many clocks: random runs, some of them long runs of one TMS level (the waits of a
// program), others wandering through the scan states with random TDI.
struct Piece {
    std::vector<std::uint64_t> tms, tdi;
    std::uint64_t count = 0;
    void Add(bool tmsLevel, bool tdiLevel)
    {
        if (count % 64 == 0) {
            tms.push_back(0);
            tdi.push_back(0);
        }
        tms.back() |= static_cast<std::uint64_t>(tmsLevel) << (count % 64);
        tdi.back() |= static_cast<std::uint64_t>(tdiLevel) << (count % 64);
        ++count;
    }
    bool Tms(std::uint64_t i) const { return ((tms[i / 64] >> (i % 64)) & 1) != 0; }
    bool Tdi(std::uint64_t i) const { return ((tdi[i / 64] >> (i % 64)) & 1) != 0; }
};

Piece RandomPiece(unsigned seed)
{
    std::mt19937 random(seed);
    Piece piece;
    for (int run = 0; run < 400; ++run) {
        const unsigned kind = random() % 4;
        const unsigned length = kind == 0 ? 1 + random() % 3000 : 1 + random() % 12;
        const bool level = (random() & 1) != 0;
        for (unsigned i = 0; i < length; ++i)
            piece.Add(kind == 0 ? level : (random() % 3) == 0, (random() & 1) != 0);
    }
    return piece;
}

struct Chain {
    std::vector<std::unique_ptr<FlashDevice>> devices;
    std::vector<std::unique_ptr<TapController>> taps;
    std::unique_ptr<SimJtagPort> port;
    explicit Chain(std::size_t size)
    {
        std::vector<TapController*> chain;
        for (std::size_t i = 0; i < size; ++i) {
            DeviceConfig config;
            config.idcode = 0x0F1041CF;
            devices.push_back(std::make_unique<FlashDevice>(config));
            taps.push_back(std::make_unique<TapController>(*devices.back()));
            chain.push_back(taps.back().get());
        }
        port = std::make_unique<SimJtagPort>(chain);
    }
    std::string Describe() const
    {
        std::string text;
        for (std::size_t i = 0; i < taps.size(); ++i)
            text += std::string(TapStateName(taps[i]->State())) + " " + std::to_string(taps[i]->Instruction()) + " " +
                    StateToJson(devices[i]->State()) + "\n";
        return text;
    }
};

TEST(SimJtagPortShift, APieceDrivesTheTapsAsItsClocksOneByOne)
{
    for (const std::size_t size : {1u, 3u}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE("chain of " + std::to_string(size) + ", seed " + std::to_string(seed));
            const Piece piece = RandomPiece(seed);
            Chain whole(size), single(size);
            std::vector<std::uint64_t> tdo(piece.tms.size(), 0);
            whole.port->Shift(piece.count, piece.tms.data(), piece.tdi.data(), tdo.data());
            std::uint64_t wrong = 0;
            for (std::uint64_t i = 0; i < piece.count; ++i) {
                const bool expected = single.port->Clock(piece.Tms(i), piece.Tdi(i));
                wrong += ((tdo[i / 64] >> (i % 64)) & 1) != static_cast<std::uint64_t>(expected);
            }
            EXPECT_EQ(wrong, 0u);
            EXPECT_EQ(whole.Describe(), single.Describe());
        }
    }
}

TEST(SimJtagPortShift, BitbangWritesThatHoldAStateLeaveTheTapsAsTheirClocks)
{
    for (const std::size_t size : {1u, 3u}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE("chain of " + std::to_string(size) + ", seed " + std::to_string(seed));
            const Piece piece = RandomPiece(seed);
            Chain decoded(size), clocked(size);
            std::vector<TapController*> taps;
            for (const std::unique_ptr<TapController>& tap : decoded.taps)
                taps.push_back(tap.get());
            BitbangDecoder decoder(taps);
            std::string commands, replies, expected;
            for (std::uint64_t i = 0; i < piece.count; ++i) {
                const char low = static_cast<char>('0' + (piece.Tms(i) ? 2 : 0) + (piece.Tdi(i) ? 1 : 0));
                commands += low;
                if (i % 7 == 0)
                    commands += 'R';
                commands += static_cast<char>(low + 4);
                const bool tdo = clocked.port->Clock(piece.Tms(i), piece.Tdi(i));
                if (i % 7 == 0)
                    expected += tdo ? '1' : '0';
            }
            // In pieces of odd sizes, as a socket delivers them.
            for (std::size_t at = 0; at < commands.size(); at += 977)
                decoder.Feed(commands.data() + at, std::min<std::size_t>(977, commands.size() - at), replies);
            EXPECT_EQ(replies, expected);
            EXPECT_EQ(decoded.Describe(), clocked.Describe());
        }
    }
}

// A remote_bitbang stream of any shape, played edge by edge: TCK rising and falling as the writes
// change it, reads taking TDO as it is, TRST resetting, SWD reads answered 0.
std::string PlayEdgeByEdge(Chain& chain, const std::string& commands)
{
    std::string replies;
    bool tck = false;
    for (const char c : commands) {
        if (c >= '0' && c <= '7') {
            const bool high = ((c - '0') & 4) != 0;
            if (high && !tck) {
                std::vector<bool> before;
                for (const std::unique_ptr<TapController>& tap : chain.taps)
                    before.push_back(tap->Tdo());
                for (std::size_t i = 0; i < chain.taps.size(); ++i)
                    chain.taps[i]->RisingEdge((c & 2) != 0, i == 0 ? (c & 1) != 0 : before[i - 1]);
            } else if (!high && tck) {
                for (const std::unique_ptr<TapController>& tap : chain.taps)
                    tap->FallingEdge();
            }
            tck = high;
        } else if (c == 'R') {
            replies += chain.taps.back()->Tdo() ? '1' : '0';
        } else if (c == 't' || c == 'u') {
            for (const std::unique_ptr<TapController>& tap : chain.taps)
                tap->Reset();
        } else if (c == 'c' || c == 'd') {
            replies += '0';
        }
    }
    return replies;
}

// Whole clocks as players send them (a low write, a read now and then, the high write), runs of
// loose writes in any order, reads while TCK is high, resets and the commands that do nothing.
std::string RandomStream(unsigned seed)
{
    std::mt19937 random(seed);
    std::string commands;
    const std::string others = "rstucdBb\n";
    for (int run = 0; run < 300; ++run) {
        const unsigned kind = random() % 8;
        const unsigned length = 1 + random() % (kind < 4 ? 200 : 12);
        for (unsigned i = 0; i < length; ++i) {
            const char write = static_cast<char>('0' + ((random() % 3) == 0 ? 2 : 0) + (random() & 1));
            if (kind < 4) {
                commands += write;
                if (kind == 1 && random() % 3 == 0)
                    commands += 'R';
                commands += static_cast<char>(write + 4);
                if (kind == 2 && random() % 3 == 0)
                    commands += 'R';
            } else if (kind < 7) {
                commands += random() % 5 == 0 ? 'R' : static_cast<char>(write + (random() & 1) * 4);
            } else {
                commands += others[random() % others.size()];
            }
        }
    }
    return commands;
}

TEST(SimJtagPortShift, BitbangStreamsOfAnyShapeInAnyPiecesDriveTheTapsAsTheirEdges)
{
    for (const std::size_t size : {1u, 3u}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE("chain of " + std::to_string(size) + ", seed " + std::to_string(seed));
            const std::string commands = RandomStream(seed);
            Chain decoded(size), edged(size);
            std::vector<TapController*> taps;
            for (const std::unique_ptr<TapController>& tap : decoded.taps)
                taps.push_back(tap.get());
            BitbangDecoder decoder(taps);
            std::mt19937 random(seed);
            std::string replies;
            // Pieces from one byte (a clock split between two reads) to a whole stream.
            for (std::size_t at = 0; at < commands.size();) {
                const std::size_t piece = std::min<std::size_t>(random() % 3 == 0 ? 1 + random() % 4 : 1 + random() % 3000,
                                                                commands.size() - at);
                ASSERT_TRUE(decoder.Feed(commands.data() + at, piece, replies));
                at += piece;
            }
            EXPECT_EQ(replies, PlayEdgeByEdge(edged, commands));
            EXPECT_EQ(decoded.Describe(), edged.Describe());
        }
    }
}

}  // namespace
