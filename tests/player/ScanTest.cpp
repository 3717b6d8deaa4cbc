// The JTAG signals of scans, waits and state changes, clock by clock, against a recording port.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "StaplPrintBits.h"

namespace {

const std::string kReset = "11111";  // the first move of a play: the TAP state is not known before

struct Played {
    RecordingPort port;
    stapl::PlayResult result;
};

void PlayBody(Played& played, const std::string& body, bool skipWaits = false)
{
    std::string report;
    const auto program = LoadOrReport(OneProcedure(body), report);
    ASSERT_NE(program, nullptr) << report;
    played.result = stapl::Play(*program, {"A", {}, {}, skipWaits}, played.port);
    ASSERT_FALSE(played.result.faulted) << played.result.fault.ToString();
    EXPECT_EQ(played.result.clocks, played.port.clocks.size());
}

TEST(Scan, IrScanFromResetShiftsBitZeroFirstAndEndsInIdle)
{
    Played p;
    PlayBody(p, "IRSCAN 4, $A;\n");
    // RESET, IDLE, DRSELECT, IRSELECT, IRCAPTURE, IRSHIFT; four bits, the last leaving to IREXIT1;
    // IRUPDATE, IDLE.
    EXPECT_EQ(p.port.Tms(), kReset + "01100" + "0001" + "10");
    EXPECT_EQ(p.port.Tdi().substr(10, 4), "0101");
}

TEST(Scan, DrScanCapturesTdoInShiftOrder)
{
    Played p;
    // TDO high at the first and the third shifted bit (clocks 9 and 11: five reset clocks, then
    // RESET-IDLE-DRSELECT-DRCAPTURE-DRSHIFT).
    p.port.tdo = [](std::uint64_t n) { return n == 9 || n == 11; };
    PlayBody(p, "BOOLEAN C[4];\nDRSCAN 4, #0110, CAPTURE C[3..0];\n" + PrintBooleans(Elements("C", 3)));
    EXPECT_EQ(p.port.Tms(), kReset + "0100" + "0001" + "10");
    EXPECT_EQ(p.port.Tdi().substr(9, 4), "0110");
    EXPECT_EQ(p.result.printed, std::vector<std::string>{"0101"});
}

TEST(Scan, CompareSetsTheResultAndDoesNotExit)
{
    for (const bool deviceMatches : {true, false}) {
        Played p;
        p.port.tdo = [deviceMatches](std::uint64_t n) { return n == 9 || (!deviceMatches && n == 10); };
        // Expected 1001 with bit 3 masked: bit 0 must be 1, bits 1 and 2 must be 0.
        PlayBody(p, "BOOLEAN OK;\nDRSCAN 4, $0, COMPARE $9, $7, OK;\n" + PrintBooleans({"OK"}));
        EXPECT_EQ(p.result.printed, std::vector<std::string>{deviceMatches ? "1" : "0"});
        EXPECT_EQ(p.result.exitCode, 0);
    }
}

TEST(Scan, PaddingSurroundsEveryScan)
{
    Played p;
    PlayBody(p, "PREDR 2;\nPOSTDR 3, #001;\nPREIR 1, #0;\nDRSCAN 2, #10;\nIRSCAN 3, #011;\n");
    // DR: pre (ones) first, then the data from bit 0, then the post data from bit 0; IR from IDLE.
    EXPECT_EQ(p.port.Tms(), kReset + "0100" + "0000001" + "10" + "1100" + "0001" + "10");
    EXPECT_EQ(p.port.Tdi().substr(9, 7), "11" "01" "100");
    EXPECT_EQ(p.port.Tdi().substr(22, 4), "0" "110");
}

TEST(Scan, StopStatesAndTheMovesFromThem)
{
    Played p;
    PlayBody(p, "DRSTOP DRPAUSE;\nIRSTOP IRPAUSE;\nDRSCAN 1, #1;\nDRSCAN 1, #0;\nIRSCAN 1, #1;\nDRSCAN 1, #1;\n");
    const std::string first = "0100" "1" "0";      // to DRSHIFT, one bit, DREXIT1 to DRPAUSE
    const std::string second = "11100" "1" "0";    // DRPAUSE, DREXIT2, DRUPDATE, DRSELECT, DRCAPTURE, DRSHIFT
    const std::string ir = "11" "1100" "1" "0";    // DRPAUSE to IRSHIFT, one bit, IREXIT1 to IRPAUSE
    const std::string third = "11100" "1" "0";     // IRPAUSE to DRSHIFT
    EXPECT_EQ(p.port.Tms(), kReset + first + second + ir + third);
}

TEST(Scan, WaitMovesClocksWaitsAndMovesOn)
{
    Played p;
    PlayBody(p, "STATE RESET;\nWAIT IDLE, 5 CYCLES, 100 USEC;\nWAIT DRPAUSE, 2 CYCLES, 7 USEC, IDLE;\n");
    EXPECT_EQ(p.port.Tms(), kReset + "0" + "00000" + "1010" + "00" + "110");
    EXPECT_EQ(p.port.repeated, 7u);
    EXPECT_EQ(p.port.delays, (std::vector<std::uint64_t>{100, 7}));
    Played skipped;
    PlayBody(skipped, "WAIT 5 CYCLES, 100 USEC;\n", true);
    EXPECT_TRUE(skipped.port.delays.empty());
    EXPECT_EQ(skipped.port.Tms(), kReset + "0" + "00000");
}

TEST(Scan, StateWalksShortestPaths)
{
    Played p;
    PlayBody(p, "STATE RESET;\nSTATE IRPAUSE;\nSTATE DRPAUSE IDLE;\nSTATE RESET;\n");
    EXPECT_EQ(p.port.Tms(), kReset + "011010" + "111010" + "110" + "111");
}

// A port that records the pieces the player hands it, and plays them clock by clock.
struct PieceRecordingPort : RecordingPort {
    struct Piece {
        std::uint64_t clocks;
        bool readsTdo;
    };
    std::vector<Piece> pieces;
    void Shift(std::uint64_t count, const std::uint64_t* tms, const std::uint64_t* tdi, std::uint64_t* tdo) override
    {
        pieces.push_back({count, tdo != nullptr});
        RecordingPort::Shift(count, tms, tdi, tdo);
    }
};

TEST(Scan, EachScanReachesThePortAsOnePieceWithTheMovesAroundIt)
{
    PieceRecordingPort port;
    port.tdo = [](std::uint64_t n) { return n == 22 || n == 25; };
    std::string report;
    // The first scan: reset clocks, the path to IRSHIFT, 4 bits, the path to IDLE. The second
    // one from IDLE: 3 + 8 + 2 clocks, and its TDO read; the third one stops in DRPAUSE.
    const auto program = LoadOrReport(OneProcedure("BOOLEAN B[8];\nIRSCAN 4, $A;\nDRSCAN 8, $00, CAPTURE B[7..0];\n"
                                                   "DRSTOP DRPAUSE;\nDRSCAN 8, $FF;\nSTATE IDLE;\n"
                                                   + PrintBooleans(Elements("B", 7))),
                                      report);
    ASSERT_NE(program, nullptr) << report;
    const stapl::PlayResult result = stapl::Play(*program, {"A", {}, {}, true}, port);
    ASSERT_FALSE(result.faulted) << result.fault.ToString();
    const std::vector<std::pair<std::uint64_t, bool>> expected = {{5 + 5 + 4 + 2, false}, {3 + 8 + 2, true},
                                                                  {3 + 8 + 1, false}, {3, false}};
    ASSERT_EQ(port.pieces.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(port.pieces[i].clocks, expected[i].first) << i;
        EXPECT_EQ(port.pieces[i].readsTdo, expected[i].second) << i;
    }
    EXPECT_EQ(port.Tms(), kReset + "01100" + "0001" + "10" + "100" + "00000001" + "10" + "100" + "00000001" + "0" + "110");
    // Clocks 22 and 25 are the second scan's bits 3 and 6 (16 clocks before it, then 3 to DRSHIFT).
    ASSERT_EQ(result.printed.size(), 1u);
    EXPECT_EQ(result.printed[0], "01001000");
    EXPECT_EQ(result.clocks, port.clocks.size());
}

TEST(Crc, CarriageReturnsAreNotFed)
{
    std::string text = OneProcedure("PRINT \"x\";\n");
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string report;
    EXPECT_NE(LoadOrReport(crlf, report), nullptr) << report;
    crlf[crlf.find("PRINT") + 7] = 'y';
    std::vector<stapl::Diagnostic> errors;
    EXPECT_EQ(stapl::Load(crlf, "x.stp", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rule, "crc");
}

}  // namespace
