// The checks our STAPL player cannot make (registers of the device, exit codes of the template,
// template parameters left in the text) reject each fault they are meant to find, so that a clean
// sample run means something. Each case breaks one of them in a program the player loads, and the
// player still loads it: the fault is one only these checks can see.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "StaplPlayer.h"
#include "StaplSemantics.h"
#include "X25Crc.h"

namespace {

const char kGood[] =
    "NOTE \"DEVICE\" \"X\";\n"
    "ACTION PROGRAM = DO_INIT, DO_PROGRAM, DO_EXIT;\n"
    "DATA PARAMETERS;\n"
    "    INTEGER FAIL_CODE = 10;\n"
    "    INTEGER ROWS = 2;\n"
    "    INTEGER J;\n"
    "    INTEGER ROW;\n"
    "    BOOLEAN IDCODE_VALUE[32] = $0F1041CF;\n"
    "    BOOLEAN ERASE_BITS[23] = $404000;\n"
    "    BOOLEAN ADDRESS[2] = #10;\n"
    "    BOOLEAN STATUS[5];\n"
    "ENDDATA;\n"
    "PROCEDURE DO_POLL USES PARAMETERS;\n"
    "    J = 0;\n"
    "POLL_AGAIN:\n"
    "    IRSCAN 8, $84;\n"
    "    DRSCAN 5, #00000, CAPTURE STATUS[4..0];\n"
    "    IF (!STATUS[0]) THEN GOTO POLL_DONE;\n"
    "    J = J + 1;\n"
    "    IF (J < 10) THEN GOTO POLL_AGAIN;\n"
    "    EXIT FAIL_CODE;\n"
    "POLL_DONE:\n"
    "ENDPROC;\n"
    "PROCEDURE DO_INIT USES PARAMETERS, DO_POLL;\n"
    "    IRSCAN 8, $0F;\n"
    "    DRSCAN 32, IDCODE_VALUE[31..0];\n"
    "    IRSCAN 8, $85;\n"
    "    DRSCAN 23, ERASE_BITS[22..0];\n"
    "    WAIT IDLE, 3 CYCLES, 1000 USEC;\n"
    "    FAIL_CODE = 8;\n"
    "    CALL DO_POLL;\n"
    "    DRSCAN 5, #00000;\n"
    "ENDPROC;\n"
    "PROCEDURE DO_PROGRAM USES PARAMETERS;\n"
    "    FOR ROW = ROWS - 1 TO 0 STEP -1;\n"
    "        IRSCAN 8, $87;\n"
    "        DRSCAN 2, ADDRESS[1..0];\n"
    "        IF (ROW == 0) THEN IRSCAN 8, $89;\n"
    "        IF (ROW == 0) THEN DRSCAN 26, $0000000;\n"
    "    NEXT ROW;\n"
    "ENDPROC;\n"
    "PROCEDURE DO_EXIT;\n"
    "    IRSCAN 8, $81;\n"
    "    EXIT 0;\n"
    "ENDPROC;\n";

const std::set<int> kExitCodes = {0, 2, 8, 10};

// The program closed with its CRC statement, as the player requires.
std::string Closed(const std::string& text) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "CRC %04X;\n", X25Crc(text));
  return text + crc;
}

std::string PlayerRefusals(const std::string& text) {
  std::vector<stapl::Diagnostic> errors;
  const bool loaded = stapl::Load(text, "semantics.stp", errors) != nullptr;
  std::string refusals;
  for (const stapl::Diagnostic& error : errors) refusals += error.ToString() + "\n";
  if (!loaded && refusals.empty()) refusals = "refused without a diagnostic\n";
  return refusals;
}

TEST(StaplSemantics, AcceptsAProgramThatFitsTheDeviceAndTheTemplate) {
  const std::string good = Closed(kGood);
  ASSERT_EQ(PlayerRefusals(good), "");
  EXPECT_EQ(staplcheck::CheckSemantics(good, kExitCodes), "");
}

TEST(StaplSemantics, RejectsEachFaultThePlayerCannotSee) {
  const struct {
    const char* fault;
    std::string from, to;
    const char* reported;  // part of the expected finding
  } cases[] = {
      {"instruction register length", "IRSCAN 8, $0F", "IRSCAN 16, $000F", "IRSCAN of 16 bits"},
      {"data register length of the instruction", "DRSCAN 23, ERASE_BITS[22..0]", "DRSCAN 22, ERASE_BITS[21..0]",
       "DRSCAN 22 after instruction $85"},
      {"scan after an instruction without data register", "    EXIT 0;", "    DRSCAN 1, #0;\n    EXIT 0;",
       "after instruction $81"},
      {"data register set by a called procedure", "    DRSCAN 5, #00000;\nENDPROC",
       "    DRSCAN 23, ERASE_BITS[22..0];\nENDPROC", "DRSCAN 23 after instruction $84"},
      {"scan before any instruction", "    IRSCAN 8, $0F;\n    DRSCAN 32", "    DRSCAN 32", "no instruction scanned"},
      {"conditional instruction under another condition", "IF (ROW == 0) THEN DRSCAN 26",
       "IF (ROW == 1) THEN DRSCAN 26", "after instruction $87"},
      {"unknown instruction", "IRSCAN 8, $81", "IRSCAN 8, $7E", "unknown instruction $7E"},
      {"instruction the check cannot read", "IRSCAN 8, $85", "IRSCAN 8, ERASE_BITS[7..0]",
       "IRSCAN data that cannot be checked"},
      {"scan length the check cannot read", "DRSCAN 2, ADDRESS[1..0]", "DRSCAN ROWS, ADDRESS[1..0]",
       "DRSCAN length that cannot be checked"},
      {"undeclared exit code", "EXIT 0", "EXIT 4", "EXIT 4 is not a declared exit code"},
      {"undeclared exit code through a variable", "FAIL_CODE = 8", "FAIL_CODE = 9", "FAIL_CODE may be 9"},
      {"exit code the check cannot read", "FAIL_CODE = 8", "FAIL_CODE = ROWS + 6",
       "FAIL_CODE may take a code that cannot be checked"},
      {"template parameter left in a string", "\"DEVICE\" \"X\"", "\"DEVICE\" \"?DeviceName?\"",
       "unresolved parameter near: ?DeviceName?"},
  };
  for (const auto& c : cases) {
    std::string text = kGood;
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.fault;
    text.replace(at, c.from.size(), c.to);
    text = Closed(text);
    EXPECT_EQ(PlayerRefusals(text), "") << c.fault;
    const std::string problems = staplcheck::CheckSemantics(text, kExitCodes);
    EXPECT_NE(problems.find(c.reported), std::string::npos) << c.fault << ": " << problems;
  }
}

TEST(StaplSemantics, ReadsTheTemplateExitCodes) {
  EXPECT_EQ(staplcheck::TemplateExitCodes("<exitCodes><ecName>A</ecName><ecValue>0</ecValue>\n"
                                          "<ecName>B</ecName> <ecValue> 12 </ecValue></exitCodes>"),
            (std::set<int>{0, 12}));
}

}  // namespace
