// One small program per statement kind, played into a port that ignores the signals: what it
// prints, exports and exits with.
#include <gtest/gtest.h>

#include "CompressOracle.h"
#include "PlayerTestSupport.h"
#include "StaplPrintBits.h"

namespace {

// Plays small STAPL programs to the end and compares what they print, export and return, leaving
// the JTAG signals unchecked. One table holds programs that must finish normally, a second holds
// programs that load but must stop with a fault while playing. Both take the same path: the
// helpers close the text with its CRC, LoadOrReport turns it into a program, and stapl::Play runs
// action A on a RecordingPort. Separate tests cover what a single row cannot show, such as
// repeated plays, the choice of steps, notes and unknown actions.
struct PlayCase {
    const char* name;
    std::string text;
    // One entry for each line printed, in order, compared as a whole; an empty list therefore
    // demands that nothing is printed.
    std::vector<std::string> printed;
    // Rows that leave this out expect 0, the code of a program that ends without an EXIT.
    int exitCode = 0;
};

void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.name; }

// Prints from the highest index down to 0, so the result reads like a binary literal: $2A in six
// elements gives 101010, with B[5] first.
std::string Bits(const std::string& array, int high) { return PrintBooleans(Elements(array, high)); }

// The result is pasted straight after the equals sign of a declaration, so it has to be a complete
// literal. Encoding here spares the table from hand-packed data.
std::string CompressedOf(const std::vector<unsigned char>& bytes) { return compress_oracle::Encode(bytes); }

// Each row aims at one behaviour that would show in its output. Declaring C inside Q prints 1 on
// both calls because the declaration runs again, while the data block keeps X at 6 from P to Q. Y
// stays 10 because it was worked out from X = 5 when the block was initialised.
std::vector<PlayCase> Cases()
{
    return {
        {"HexInitialiserRightmostDigitHoldsBitZero", OneProcedure("BOOLEAN B[8] = $A5;\n" + Bits("B", 7)), {"10100101"}},
        {"HexInitialiserOfPartialDigit", OneProcedure("BOOLEAN B[6] = $2A;\n" + Bits("B", 5)), {"101010"}},
        {"BinaryInitialiserRightmostDigitIsBitZero", OneProcedure("BOOLEAN B[4] = #0011;\n" + PrintBooleans({"B[0]", "B[3]"})),
         {"10"}},
        {"IntegerListFromTheHighestIndexDown", OneProcedure("INTEGER N[3] = 7, 8, 9;\nPRINT N[0], \",\", N[2];\n"), {"9,7"}},
        {"CompressedInitialiserByteZeroHoldsBitsZeroToSeven",
         OneProcedure("BOOLEAN X[16] = " + CompressedOf({0xA5, 0x0F}) + ";\n" + Bits("X", 15)), {"0000111110100101"}},
        {"ScalarInitialisersAreVariables",
         OneProcedure("INTEGER N = 4;\nBOOLEAN F = 1;\nN = N + 1;\nF = !F;\nPRINT N;\n" + PrintBooleans({"F"})), {"5", "0"}},
        {"IntegerPrecedence",
         OneProcedure("PRINT 2 + 3 * 4, \" \", (2 + 3) * 4, \" \", 1 << 2 + 1, \" \", 7 - 2 - 1, \" \", 20 / 3, \" \", 20 % 3, "
                      "\" \", -7 / 2, \" \", 6 & 3 | 8, \" \", 5 ^ 1, \" \", ~0, \" \", 64 >> 3;\n"),
         {"14 20 8 4 6 2 -3 10 4 -1 8"}},
        {"BooleanPrecedence",
         OneProcedure("BOOLEAN T = 1;\nBOOLEAN F = 0;\nIF (F || T && F) THEN EXIT 3;\nIF (!F && T == 1 && 2 < 3) THEN EXIT 4;\n"),
         {},
         4},
        {"Functions",
         OneProcedure("PRINT ABS(-5), \" \", LOG2(8), \" \", CEIL(LOG2(9)), \" \", CEIL(LOG2(8)), \" \", SQRT(17), \" \", "
                      "CEIL(SQRT(17)), \" \", CEIL(SQRT(16));\n"),
         {"5 3 4 3 4 5 4"}},
        {"PrintJoinsStringsIntegersAndChr", OneProcedure("INTEGER N = 42;\nPRINT \"N=\", N, CHR$(33), CHR$(65);\n"), {"N=42!A"}},
        {"ForWithNegativeStep",
         OneProcedure("INTEGER I;\nINTEGER S = 0;\nFOR I = 10 TO 1 STEP -3;\nS = S * 100 + I;\nNEXT I;\nI = 0;\nPRINT S, \" \", I;\n"),
         {"10070401 0"}},
        {"NestedFor",
         OneProcedure("INTEGER I;\nINTEGER J;\nINTEGER S = 0;\nFOR I = 1 TO 3;\nFOR J = I TO 3;\nS = S + 1;\nNEXT J;\nNEXT I;\n"
                      "PRINT S;\n"),
         {"6"}},
        {"GotoLoopAndLabelOnEndproc",
         OneProcedure("INTEGER N = 0;\nAGAIN: N = N + 1;\nIF (N < 3) THEN GOTO AGAIN;\nPRINT N;\nGOTO DONE;\nPRINT \"skipped\";\n"
                      "DONE:\n"),
         {"3"}},
        {"LocalDeclarationRunsEachCall",
         WithCrc("ACTION A = P;\nPROCEDURE Q;\nINTEGER C = 1;\nPRINT C;\nC = C + 1;\nENDPROC;\n"
                 "PROCEDURE P USES Q;\nCALL Q;\nCALL Q;\nENDPROC;\n"),
         {"1", "1"}},
        {"DataBlockInitialisedOncePerPlay",
         WithCrc("ACTION A = P, Q;\nDATA D;\nINTEGER X = 5;\nINTEGER Y = X * 2;\nENDDATA;\n"
                 "PROCEDURE P USES D;\nX = X + 1;\nPRINT X;\nENDPROC;\nPROCEDURE Q USES D;\nPRINT X, \" \", Y;\nENDPROC;\n"),
         {"6", "6 10"}},
        {"ExitStopsTheAction",
         WithCrc("ACTION A = P, Q;\nPROCEDURE P;\nPRINT \"P\";\nEXIT 11;\nENDPROC;\nPROCEDURE Q;\nPRINT \"Q\";\nENDPROC;\n"),
         {"P"},
         11},
        {"ExitFromACalledProcedure",
         WithCrc("ACTION A = P;\nPROCEDURE Q;\nEXIT 2;\nENDPROC;\nPROCEDURE P USES Q;\nCALL Q;\nPRINT \"after\";\nENDPROC;\n"),
         {},
         2},
        {"SliceAssignmentWithinOneArray",
         OneProcedure("BOOLEAN A[8];\nA[3..0] = $9;\nA[7..4] = A[3..0];\n" + Bits("A", 7)), {"10011001"}},
        {"IntegerArrayElements", OneProcedure("INTEGER N[4];\nN[2] = 7;\nN[3] = N[2] * 2;\nPRINT N[0], N[2], N[3];\n"), {"0714"}},
    };
}

class PlayedProgram : public ::testing::TestWithParam<PlayCase> {};

// Loading must succeed and playing must not fault before the output is compared, so a broken row
// fails at its earliest cause.
TEST_P(PlayedProgram, PrintsAndExitsAsExpected)
{
    const PlayCase& c = GetParam();
    std::string report;
    const auto program = LoadOrReport(c.text, report);
    // Must end the test, because the program is dereferenced below.
    ASSERT_NE(program, nullptr) << report << c.text;
    RecordingPort port;
    // The braces hold the action's name, the recommended steps to leave out, the optional steps to
    // add, and whether to skip waits.
    const stapl::PlayResult result = stapl::Play(*program, {"A", {}, {}, false}, port);
    ASSERT_FALSE(result.faulted) << result.fault.ToString();
    EXPECT_EQ(result.printed, c.printed);
    EXPECT_EQ(result.exitCode, c.exitCode);
}

// Rows appear under their own names, such as
// Statements/PlayedProgram.PrintsAndExitsAsExpected/NestedFor.
INSTANTIATE_TEST_SUITE_P(Statements, PlayedProgram, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

// Plays one loaded program twice. The procedure changes an integer and a boolean of its data
// block, so anything carried over would show in the second output.
TEST(Play, EachPlayStartsFromAFreshState)
{
    std::string report;
    const auto program = LoadOrReport(
        WithCrc("ACTION A = P;\nDATA D;\nINTEGER X = 5;\nBOOLEAN B[4];\nENDDATA;\nPROCEDURE P USES D;\nX = X + 1;\n"
                "PRINT X;\n" + PrintBooleans({"B[0]"}) + "B[0] = 1;\nENDPROC;\n"),
        report);
    ASSERT_NE(program, nullptr) << report;
    RecordingPort port;
    EXPECT_EQ(stapl::Play(*program, {"A", {}, {}, false}, port).printed, (std::vector<std::string>{"6", "0"}));
    // X starts at 5 again and prints 6, and B[0] prints 0 because it is set only after the print.
    // With leftover state this play would give 7 and 1.
    EXPECT_EQ(stapl::Play(*program, {"A", {}, {}, false}, port).printed, (std::vector<std::string>{"6", "0"}));
}

// Covers the three kinds of step in an action: a plain one runs regardless, a recommended one runs
// unless left out, and an optional one runs only on request.
TEST(Play, RecommendedAndOptionalSteps)
{
    std::string report;
    const auto program = LoadOrReport(
        WithCrc("ACTION A \"all three\" = P, R RECOMMENDED, O OPTIONAL;\nPROCEDURE P;\nPRINT \"P\";\nENDPROC;\n"
                "PROCEDURE R;\nPRINT \"R\";\nENDPROC;\nPROCEDURE O;\nPRINT \"O\";\nENDPROC;\n"),
        report);
    ASSERT_NE(program, nullptr) << report;
    const auto& actions = stapl::Actions(*program);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].description, "all three");
    ASSERT_EQ(actions[0].steps.size(), 3u);
    // Steps keep the order of the ACTION statement, so index 2 is O.
    EXPECT_EQ(actions[0].steps[2].kind, stapl::ActionStep::Kind::Optional);
    RecordingPort port;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(stapl::Play(*program, {"A", {}, {}, false}, port).printed, (Lines{"P", "R"}));
    EXPECT_EQ(stapl::Play(*program, {"A", {"R"}, {}, false}, port).printed, (Lines{"P"}));
    EXPECT_EQ(stapl::Play(*program, {"A", {}, {"O"}, false}, port).printed, (Lines{"P", "R", "O"}));
    // P is a plain step, and asking to leave it out makes the play fault instead of being ignored.
    // Only the fault itself is checked, not its rule.
    const stapl::PlayResult wrong = stapl::Play(*program, {"A", {"P"}, {}, false}, port);
    EXPECT_TRUE(wrong.faulted);
}

TEST(Play, NotesAndExports)
{
    std::string report;
    const auto program = LoadOrReport(WithCrc("NOTE \"DEVICE\" \"ORV250\";\nNOTE \"K\" \"V\";\nACTION A = P;\n"
                                              "PROCEDURE P;\nINTEGER N = 3;\nEXPORT \"IDCODE\", N + 1;\nENDPROC;\n"),
                                      report);
    ASSERT_NE(program, nullptr) << report;
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Notes are available from the loaded program without playing it, as key and value pairs in
    // the order of the text.
    EXPECT_EQ(stapl::Notes(*program), (Pairs{{"DEVICE", "ORV250"}, {"K", "V"}}));
    RecordingPort port;
    // Exported values arrive as text: N + 1 with N = 3 becomes the string 4.
    EXPECT_EQ(stapl::Play(*program, {"A", {}, {}, false}, port).exported, (Pairs{{"IDCODE", "4"}}));
}

struct FaultCase {
    const char* name;
    std::string text;
    const char* rule;
    // The line of the statement being executed when the play stops, counted as in the text given
    // to Load; OneProcedure again makes the first body line number 3.
    int line;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class FaultingProgram : public ::testing::TestWithParam<FaultCase> {};

// The program has to load without complaint first, which separates these rows from mistakes that
// are already refused at load.
TEST_P(FaultingProgram, StopsWithTheFaultAndItsLine)
{
    const FaultCase& c = GetParam();
    std::string report;
    const auto program = LoadOrReport(c.text, report);
    ASSERT_NE(program, nullptr) << report;
    RecordingPort port;
    const stapl::PlayResult result = stapl::Play(*program, {"A", {}, {}, false}, port);
    // Ends the test when nothing went wrong, since the fault's rule and line would then mean
    // nothing.
    ASSERT_TRUE(result.faulted);
    EXPECT_EQ(result.fault.rule, c.rule) << result.fault.ToString();
    EXPECT_EQ(result.fault.line, c.line) << result.fault.ToString();
    // This is the name that LoadOrReport hands to Load, so the two must change together.
    EXPECT_EQ(result.fault.file, "test.stp");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultingProgram,
    ::testing::Values(
        FaultCase{"IndexOutOfBounds", OneProcedure("BOOLEAN B[4];\nINTEGER I = 4;\nB[I] = 1;\n"), "index-out-of-bounds", 5},
        FaultCase{"SliceOutOfBounds", OneProcedure("BOOLEAN B[4];\nINTEGER I = 4;\nDRSCAN 2, B[I..3];\n"), "index-out-of-bounds", 5},
        FaultCase{"DivisionByZero", OneProcedure("INTEGER Z = 0;\nPRINT 1 / Z;\n"), "division-by-zero", 4},
        FaultCase{"Overflow", OneProcedure("INTEGER N = 2147483647;\nN = N + 1;\n"), "integer-overflow", 4},
        FaultCase{"ScanOfVariableLength", OneProcedure("BOOLEAN B[8];\nINTEGER N = 7;\nDRSCAN N, B[7..0];\n"), "scan-length", 5},
        FaultCase{"EndlessRecursion", WithCrc("ACTION A = P;\nPROCEDURE P USES P;\nCALL P;\nENDPROC;\n"), "stack-depth", 3},
        // Values only known at run time that players in the field read otherwise.
        FaultCase{"SliceRunningUpwards", OneProcedure("BOOLEAN B[8];\nINTEGER I = 0;\nDRSCAN 8, B[I..7];\n"), "slice-order", 5},
        FaultCase{"Log2OfANonPowerOfTwo", OneProcedure("INTEGER N = 9;\nPRINT LOG2(N);\n"), "log2-exact", 4},
        FaultCase{"ForWithStepZero", OneProcedure("INTEGER I;\nINTEGER Z = 0;\nFOR I = 0 TO 1 STEP Z;\nNEXT I;\n"), "bad-value", 5},
        // Ranges that players in the field run otherwise: a body run once, a step past the end.
        FaultCase{"ForThatWouldNeverRun", OneProcedure("INTEGER I;\nFOR I = 1 TO 0;\nPRINT \"body\";\nNEXT I;\n"), "for-range", 4},
        FaultCase{"ForOverAnEmptyCountOfData",
                  OneProcedure("INTEGER I;\nINTEGER WORDS = 0;\nFOR I = 1 TO WORDS;\nNEXT I;\n"), "for-range", 5},
        FaultCase{"ForDownOverAnEmptyRange", OneProcedure("INTEGER I;\nFOR I = 0 TO 1 STEP -1;\nNEXT I;\n"), "for-range", 4},
        FaultCase{"ForWhoseEndLiesBetweenSteps", OneProcedure("INTEGER I;\nFOR I = 1 TO 6 STEP 2;\nNEXT I;\n"), "for-range", 4},
        FaultCase{"InnerForEmptyOnALaterPass",
                  OneProcedure("INTEGER I;\nINTEGER J;\nFOR I = 2 TO 0 STEP -1;\nFOR J = 1 TO I;\nNEXT J;\nNEXT I;\n"), "for-range", 6}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The program defines only action A with an empty procedure. Asking for another action must come
// back as a fault in the result, not as a play that silently does nothing.
TEST(Play, UnknownActionIsAFault)
{
    std::string report;
    const auto program = LoadOrReport(OneProcedure(""), report);
    ASSERT_NE(program, nullptr) << report;
    RecordingPort port;
    const stapl::PlayResult result = stapl::Play(*program, {"PROGRAM", {}, {}, false}, port);
    EXPECT_TRUE(result.faulted);
    EXPECT_EQ(result.fault.rule, "unknown-action");
}

}  // namespace
