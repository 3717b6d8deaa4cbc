// Programs the player must refuse: each names the rule and the line at fault.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"

namespace {

// Feeds deliberately broken STAPL programs to stapl::Load and checks that each is turned down for
// the expected reason at the expected place. Cases() builds the table, the suite instantiation
// turns every row into a test of its own, and the parameterised test loads the row's text and
// looks for one diagnostic that carries both the rule and the line. Nothing is played here, so the
// rows cover only what is found while loading. Two plain tests complete the picture: accepted
// spellings of some refused constructs must load, and a message must quote the declaration and
// literal it complains about.
struct RefusedCase {
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // characters that googletest accepts there, which rules out spaces and dashes.
    const char* name;
    std::string text;  // closed with its correct CRC unless the case is about the CRC
    // Compared for equality with the rule of a diagnostic, so renaming a rule in the loader means
    // changing its rows here too.
    const char* rule;
    int line;
};

// Takes a whole program rather than a body, for rows that need several blocks or control over
// their order. The matching CRC keeps a checksum complaint from standing in for the rule under
// test.
std::string Program(const std::string& body) { return WithCrc(body); }

std::vector<RefusedCase> Cases()
{
    // Lengths and limits in the rows are exact, so edit them with care. $C0DE gives 16 bits for 32
    // elements; $40 needs bit 6, but X[6] ends at bit 5; the long name has 26 letters and 7
    // digits, 33 in all; 2147483648 is one more than a signed 32-bit integer holds. NulInANote
    // passes the length 63 because a std::string built from the bare literal would end at the
    // embedded NUL; the count includes that NUL and must be adjusted whenever the text changes.
    return {
        // Rules from players in the field.
        {"CallOutsideUses", Program("ACTION A = P;\nPROCEDURE Q;\nENDPROC;\nPROCEDURE P;\nCALL Q;\nENDPROC;\n"), "uses-list", 5},
        {"DataOutsideUses",
         Program("ACTION A = P;\nDATA D;\nINTEGER X = 1;\nENDDATA;\nPROCEDURE P;\nPRINT \"\", X;\nENDPROC;\n"), "uses-list", 6},
        {"OtherProcedureLocal",
         Program("ACTION A = P;\nPROCEDURE Q;\nINTEGER X;\nENDPROC;\nPROCEDURE P;\nX = 1;\nENDPROC;\n"), "uses-list", 6},
        {"UsesProcedureDefinedLater",
         Program("ACTION A = P;\nPROCEDURE P USES Q;\nCALL Q;\nENDPROC;\nPROCEDURE Q;\nENDPROC;\n"), "uses-order", 2},
        {"UsesDataBlockDefinedLater",
         Program("ACTION A = P;\nPROCEDURE P USES D;\nPRINT \"\", X;\nENDPROC;\nDATA D;\nINTEGER X = 1;\nENDDATA;\n"),
         "uses-order", 2},
        {"UsesLaterProcedureThroughAnother",
         Program("ACTION A = Q;\nPROCEDURE R;\nENDPROC;\nPROCEDURE Q USES R, S;\nCALL S;\nENDPROC;\nPROCEDURE S USES R;\nCALL R;\nENDPROC;\n"),
         "uses-order", 4},
        {"AssignToConstantArrayElement", OneProcedure("BOOLEAN B[4] = $5;\nB[0] = 1;\n"), "constant-array", 4},
        {"AssignToConstantArraySlice", OneProcedure("BOOLEAN B[8] = $55;\nB[3..0] = $F;\n"), "constant-array", 4},
        {"CaptureIntoConstantArray", OneProcedure("BOOLEAN B[8] = $55;\nDRSCAN 8, $00, CAPTURE B[7..0];\n"),
         "constant-array", 4},
        {"AssignToConstantIntegerArray", OneProcedure("INTEGER N[2] = 1, 2;\nN[1] = 3;\n"), "constant-array", 4},
        {"GotoOutOfFor", OneProcedure("INTEGER I;\nFOR I = 0 TO 3;\nIF (I == 2) THEN GOTO OUT;\nNEXT I;\nOUT: EXIT 0;\n"),
         "goto-out-of-for", 5},
        {"GotoIntoFor", OneProcedure("INTEGER I;\nGOTO IN;\nFOR I = 0 TO 3;\nIN: PRINT \"x\";\nNEXT I;\n"), "goto-into-for", 4},
        {"VariableInTwoProcedures",
         Program("ACTION A = P, Q;\nPROCEDURE P;\nINTEGER I;\nENDPROC;\nPROCEDURE Q;\nINTEGER I;\nENDPROC;\n"),
         "one-symbol-table", 6},
        {"VariableInProcedureAndData",
         Program("ACTION A = P;\nDATA D;\nINTEGER I;\nENDDATA;\nPROCEDURE P USES D;\nINTEGER I;\nENDPROC;\n"),
         "one-symbol-table", 6},
        {"LabelInTwoProcedures",
         Program("ACTION A = P, Q;\nPROCEDURE P;\nID_FAIL: EXIT 2;\nENDPROC;\nPROCEDURE Q;\nID_FAIL: EXIT 2;\nENDPROC;\n"),
         "one-symbol-table", 6},
        {"LabelNamedLikeAProcedure", Program("ACTION A = P;\nPROCEDURE P;\nP: EXIT 0;\nENDPROC;\n"), "one-symbol-table", 3},
        {"NameOf33Characters", OneProcedure("INTEGER ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456;\n"), "name-length", 3},
        {"NameStartingWithUnderscore", OneProcedure("INTEGER _X;\n"), "name-length", 3},
        {"ExportBooleanSlice", OneProcedure("BOOLEAN B[8];\nEXPORT \"KEY\", B[7..0];\n"), "export-integer", 4},
        {"ExportBoolean", OneProcedure("BOOLEAN B;\nEXPORT \"KEY\", B;\n"), "export-integer", 4},
        {"HexTooShort", OneProcedure("BOOLEAN X[32] = $C0DE;\n"), "initialiser-length", 3},
        {"HexLeadingDigitTooLarge", OneProcedure("BOOLEAN X[6] = $40;\n"), "initialiser-length", 3},
        {"BinaryTooLong", OneProcedure("BOOLEAN X[3] = #0101;\n"), "initialiser-length", 3},
        {"ListTooShort", OneProcedure("INTEGER N[3] = 1, 2;\n"), "initialiser-length", 3},
        {"CompressedTooShort", OneProcedure("BOOLEAN X[64] = @81000000000;\n"), "initialiser-length", 3},
        {"ScanLiteralOfWrongLength", OneProcedure("DRSCAN 18, $0000;\n"), "initialiser-length", 3},
        // Constructs that players in the field refuse or read otherwise.
        {"WholeArrayAsScanData", OneProcedure("BOOLEAN B[8];\nDRSCAN 8, B;\n"), "whole-array", 4},
        {"WholeArrayAsCaptureTarget", OneProcedure("BOOLEAN B[8];\nDRSCAN 8, $00, CAPTURE B;\n"), "whole-array", 4},
        {"WholeArrayAssigned", OneProcedure("BOOLEAN A[8];\nBOOLEAN B[8];\nA[7..0] = B;\n"), "whole-array", 5},
        {"WholeArrayAssignedTo", OneProcedure("BOOLEAN A[8];\nA = $00;\n"), "whole-array", 4},
        {"LetStatement", OneProcedure("INTEGER N;\nLET N = 1;\n"), "let-statement", 4},
        {"ExportOfTwoValues", OneProcedure("EXPORT \"KEY\", 1, 2;\n"), "export-one-value", 3},
        {"CompareResultIntoArrayElement", OneProcedure("BOOLEAN R[2];\nDRSCAN 4, $0, COMPARE $9, $7, R[1];\n"),
         "compare-result", 4},
        {"IntOfABoolean", OneProcedure("BOOLEAN B;\nPRINT INT(B);\n"), "conversion-function", 4},
        {"BoolOfAnInteger", OneProcedure("BOOLEAN B = BOOL(5);\n"), "conversion-function", 3},
        {"Floor", OneProcedure("PRINT FLOOR(LOG2(9));\n"), "floor-function", 3},
        {"SliceRunningUpwards", OneProcedure("BOOLEAN A[8];\nBOOLEAN B[8];\nA[7..0] = B[0..7];\n"), "slice-order", 5},
        {"Log2OfANonPowerOfTwo", OneProcedure("INTEGER N = LOG2(12);\n"), "log2-exact", 3},
        {"Log2OfANonPowerOfTwoUnderAnotherFunction", OneProcedure("INTEGER N = CEIL(SQRT(LOG2(12)));\n"), "log2-exact", 3},
        {"LoopVariableReadAfterItsLoop", OneProcedure("INTEGER I;\nFOR I = 1 TO 3;\nNEXT I;\nPRINT I;\n"),
         "loop-variable-after-loop", 6},
        {"LoopVariableReadAfterItsLoopInACondition",
         OneProcedure("INTEGER I;\nBOOLEAN B[4];\nFOR I = 0 TO 3;\nNEXT I;\nIF (B[I - 1]) THEN EXIT 1;\n"),
         "loop-variable-after-loop", 7},
        // Rules of the language.
        {"HexWhereIntegerIsRequired", OneProcedure("INTEGER N = $10;\n"), "type-mismatch", 3},
        {"HexScanLength", OneProcedure("DRSCAN $8, $00;\n"), "type-mismatch", 3},
        {"BooleanAddedToInteger", OneProcedure("BOOLEAN B;\nINTEGER N = B + 1;\n"), "type-mismatch", 4},
        {"IntegerCondition", OneProcedure("INTEGER N = 2;\nIF (N) THEN EXIT 1;\n"), "type-mismatch", 4},
        {"ConstantIndexOutOfRange", OneProcedure("BOOLEAN B[4];\nB[4] = 1;\n"), "array-bounds", 4},
        {"ConstantSliceOutOfRange", OneProcedure("BOOLEAN B[4];\nDRSCAN 5, B[4..0];\n"), "array-bounds", 4},
        {"ScanOfSliceOfOtherLength", OneProcedure("BOOLEAN B[8];\nDRSCAN 5, B[3..0];\n"), "scan-length", 4},
        {"DeclaredTwiceInOneProcedure", OneProcedure("INTEGER N;\nINTEGER N;\n"), "one-symbol-table", 4},
        {"UndefinedLabel", OneProcedure("GOTO NOWHERE;\n"), "undefined-label", 3},
        {"LabelOfAnotherProcedure",
         Program("ACTION A = P;\nPROCEDURE Q;\nTHERE: EXIT 0;\nENDPROC;\nPROCEDURE P;\nGOTO THERE;\nENDPROC;\n"),
         "undefined-label", 6},
        {"ActionNamesUndefinedProcedure", Program("ACTION A = P, MISSING;\nPROCEDURE P;\nENDPROC;\n"), "undefined-procedure", 1},
        {"CallOfUndefinedProcedure", OneProcedure("CALL MISSING;\n"), "undefined-procedure", 3},
        {"UsesUndefinedEntry", Program("ACTION A = P;\nPROCEDURE P USES NOTHING;\nENDPROC;\n"), "undefined-uses", 2},
        {"UndeclaredVariable", OneProcedure("N = 1;\n"), "undeclared-name", 3},
        {"UsedBeforeDeclaration", OneProcedure("N = 1;\nINTEGER N;\n"), "declare-before-use", 3},
        {"KeywordAsVariable", OneProcedure("INTEGER FREQUENCY = 4;\n"), "keyword-name", 3},
        {"StateNameAsLabel", OneProcedure("IDLE: EXIT 0;\n"), "keyword-name", 3},
        {"NoteAfterAction", Program("ACTION A = P;\nNOTE \"K\" \"V\";\nPROCEDURE P;\nENDPROC;\n"), "program-order", 2},
        {"ActionAfterProcedure", Program("PROCEDURE P;\nENDPROC;\nACTION A = P;\n"), "program-order", 3},
        {"StatementInDataBlock", Program("ACTION A = P;\nDATA D;\nPRINT \"x\";\nENDDATA;\nPROCEDURE P;\nENDPROC;\n"),
         "block-contents", 3},
        {"StatementOutsideBlocks", Program("ACTION A = P;\nPRINT \"x\";\nPROCEDURE P;\nENDPROC;\n"), "program-order", 2},
        {"UnclosedString", OneProcedure("PRINT \"open;\nPRINT \"x\";\n"), "string-literal", 3},
        {"MissingSemicolon", OneProcedure("EXIT 1\nEXIT 2;\n"), "syntax", 4},
        {"NextWithoutFor", OneProcedure("INTEGER I;\nNEXT I;\n"), "for-next", 4},
        {"ForWithoutNext", OneProcedure("INTEGER I;\nFOR I = 0 TO 1;\n"), "for-next", 4},
        {"WaitInUnstableState", OneProcedure("WAIT DRSHIFT, 3 CYCLES;\n"), "syntax", 3},
        {"UnsupportedStatement", OneProcedure("PUSH 1;\n"), "unsupported-statement", 3},
        {"WrongCrc", "ACTION A = P;\nPROCEDURE P;\nENDPROC;\nCRC 0000;\n", "crc", 4},
        {"NoCrc", "ACTION A = P;\nPROCEDURE P;\nENDPROC;\n", "crc", 4},
        {"StatementAfterCrc", WithCrc("ACTION A = P;\nPROCEDURE P;\nENDPROC;\n") + "NOTE \"K\" \"V\";\n", "crc", 5},
        {"IntegerBeyond32Bits", OneProcedure("INTEGER N = 2147483648;\n"), "integer-range", 3},
        {"NulInANote", WithCrc(std::string("NOTE \"DESIGN\" \"cut\0short\";\nACTION A = P;\nPROCEDURE P;\nENDPROC;\n", 63)),
         "string-characters", 1},
        {"EscInAnActionDescription", Program("ACTION A \"clear \x1b[2J screen\" = P;\nPROCEDURE P;\nENDPROC;\n"),
         "string-characters", 1},
        {"BelAndTitleInPrint", OneProcedure("PRINT \"x\x1b]0;title\ay\";\n"), "string-characters", 3},
        {"TabInAnExportKey", OneProcedure("EXPORT \"K\tEY\", 1;\n"), "string-characters", 3},
        {"DelInANoteKey", WithCrc("NOTE \"K\x7f\" \"V\";\nACTION A = P;\nPROCEDURE P;\nENDPROC;\n"), "string-characters", 1},
    };
}

// Googletest finds this overload through the namespace of RefusedCase, so it has to stay beside
// the struct. Without it a failing row would be shown as a dump of its bytes.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

// Needs no members, as TestWithParam supplies GetParam. The instantiated suite is called
// Rules/RefusedProgram, so the plain TESTs further down, which use the bare name, form a separate
// suite and do not use this class.
class RefusedProgram : public ::testing::TestWithParam<RefusedCase> {};

// A row passes when the program is refused and at least one diagnostic has the right rule and line
// together. Further diagnostics are tolerated, since one mistake may cause several.
TEST_P(RefusedProgram, IsRefusedWithRuleAndLine)
{
    const RefusedCase& c = GetParam();
    std::vector<stapl::Diagnostic> errors;
    const auto program = stapl::Load(c.text, "case.stp", errors);
    // Does not end the test, so a program that loads by mistake still has its diagnostics examined
    // below.
    EXPECT_EQ(program, nullptr);
    // Ends the test, because without a diagnostic there is nothing to match; the program text is
    // printed instead.
    ASSERT_FALSE(errors.empty()) << c.text;
    std::string all;
    // Set only when rule and line agree in the same diagnostic; the right rule on one line and
    // another rule on the right line do not add up to a match.
    bool found = false;
    for (const stapl::Diagnostic& e : errors) {
        all += e.ToString() + "\n";
        // Holds for every diagnostic, not just the matching one: each must carry the file name
        // that was given to Load.
        EXPECT_EQ(e.file, "case.stp");
        if (e.rule == c.rule && e.line == c.line)
            found = true;
    }
    // Prints all diagnostics beside the program, so a shifted line number can be told from a wrong
    // rule without running the loader by hand.
    EXPECT_TRUE(found) << "expected [" << c.rule << "] at line " << c.line << ", got:\n" << all << "in:\n" << c.text;
}

// The lambda replaces the default numeric suffix with the row's name, giving for example
// Rules/RefusedProgram.IsRefusedWithRuleAndLine/HexTooShort. A single row can then be selected
// with a filter, and inserting rows does not rename the others.
INSTANTIATE_TEST_SUITE_P(Rules, RefusedProgram, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The portable forms of the constructs refused above.
TEST(RefusedProgram, PortableCounterpartsLoad)
{
    // In order: slices in place of whole arrays, one-element slices such as A[3..3], export of a
    // single integer, a scalar compare result, rounding through CEIL, and a loop variable assigned
    // again before it is read. LOG2(16) is exact and stands alone, whereas LOG2(12) is accepted
    // only directly inside CEIL. The bodies are loaded but not played, so their values are not
    // checked.
    const std::vector<std::string> bodies = {
        "BOOLEAN B[8];\nDRSCAN 8, B[7..0], CAPTURE B[7..0];\n",
        "BOOLEAN A[8];\nBOOLEAN B[8];\nA[7..0] = B[7..0];\nA[3..3] = B[0..0];\n",
        "INTEGER N;\nN = 1;\nEXPORT \"KEY\", N;\n",
        "BOOLEAN R;\nDRSCAN 4, $0, COMPARE $9, $7, R;\n",
        "INTEGER N = LOG2(16) + CEIL(LOG2(12)) + CEIL(SQRT(12));\n",
        "INTEGER I;\nFOR I = 1 TO 3;\nNEXT I;\nI = 7;\nPRINT I;\nFOR I = 1 TO 2;\nPRINT I;\nNEXT I;\n",
    };
    for (const std::string& body : bodies) {
        // Declared inside the loop so that the error shown for a body cannot come from an earlier
        // one.
        std::vector<stapl::Diagnostic> errors;
        // Only the first diagnostic is shown, and the empty check guards front() in case Load
        // returns null without reporting anything.
        EXPECT_NE(stapl::Load(OneProcedure(body), "case.stp", errors), nullptr)
            << body << (errors.empty() ? "" : errors.front().ToString());
    }
}

TEST(RefusedProgram, MessageNamesTheValueAtFault)
{
    std::vector<stapl::Diagnostic> errors;
    stapl::Load(OneProcedure("BOOLEAN X[32] = $C0DE;\n"), "case.stp", errors);
    // Demands exactly one diagnostic, which is stricter than the table test, and stops before
    // errors[0] is read if there is none.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("X[32]"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find("$C0DE"), std::string::npos) << errors[0].message;
    // A result of 0 from rfind with start position 0 means that the text begins with the prefix; a
    // match further along does not count.
    EXPECT_EQ(errors[0].ToString().rfind("case.stp:3: ", 0), 0u) << errors[0].ToString();
}

}  // namespace
