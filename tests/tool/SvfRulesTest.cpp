// The SVF rules of docs/svf-rules.md as `gadro check` enforces them: a small file in gadro's form
// passes, and one edit per rule case makes it fail with exactly that rule, at the edited line.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "InspectSupport.h"

namespace {

using inspect::Edited;
using inspect::LineOf;

// Every statement form gadro writes, each once or twice, with a header and gadro's sections.
const std::string kSound =
    "! CREATOR: gadro 8.4\n"
    "! DEVICE: ORV250\n"
    "! PACKAGE: ORV250-VQ100\n"
    "! IDCODE: 0F1041CF\n"
    "! DESIGN: small\n"
    "! CHECKSUM: 4D7F\n"
    "\n"
    "\n"
    "ENDIR IRPAUSE;\n"
    "ENDDR DRPAUSE;\n"
    "!Set TCK to 4MHz\n"
    "FREQUENCY 4E6 HZ;\n"
    "STATE RESET;\n"
    "! ZLV_TE_TAG idcode\n"
    "!Check IDCODE\n"
    "SIR 8 TDI (0F);\n"
    "SDR 32 TDI (00000000) TDO (0F1041CF) MASK (0FFFFFFF);\n"
    "SIR 8 TDI (87);\n"
    "SDR 2 TDI (2);\n"
    "RUNTEST IDLE 3 TCK;\n"
    "RUNTEST IDLE 1E-3 SEC;\n"
    "SIR 8 TDI (A8);\n"
    "SDR 128 TDI (00000000000000000000000000000000)\n"
    "        TDO (4D7FFF0000000000000000FFFFFFF3FF)\n"
    "        MASK (FFFFFFFFFFFFFFFFFFFFFFFFFE01FFC0);\n"
    "SIR 8 TDI (84);\n"
    "RUNTEST IDLE 10000E-6 SEC;\n"
    "SDR 5 TDI (00) TDO (00) MASK (0B);\n"
    "SIR 8 TDI (84);\n"
    "RUNTEST IDLE 4E-3 SEC;\n"
    "SDR 5 TDI (00) TDO (00) MASK (0B);\n"
    "SIR 8 TDI (81);\n"
    "STATE RESET;\n"
    "! ZLV_TE_TAG halt\n"
    "\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string Cut(const std::string& text, const std::string& after) {
  const std::size_t at = text.find(after);
  EXPECT_NE(at, std::string::npos) << after;
  return text.substr(0, at + after.size());
}

// Header fields FIELD0 to FIELD<count - 1>, one line each.
std::string ManyHeaderFields(int count) {
  std::string fields;
  for (int i = 0; i < count; ++i) fields += "! FIELD" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  return fields;
}

struct RuleCase {
  std::string name;
  std::string text;  // the edited file
  std::string rule;
  std::string marker;   // the problem's line: where the last character of this text's first occurrence stands
  std::string message;  // the problem's message starts with this
};

// The first STATE RESET; with the tag line after it, which no other line of the file matches.
const std::string kFirstState = "STATE RESET;\n! ZLV_TE_TAG idcode";

std::vector<RuleCase> Cases() {
  const std::string s = kSound;
  const std::string longComment = "!" + std::string(256, 'x');
  return {
      {"tab", Replaced(s, "!Check IDCODE", "!Check\tIDCODE"), "svf-characters", "!Check\t", "tab at column 7"},
      {"carriage return", Replaced(s, kFirstState, "STATE RESET;\r\n! ZLV_TE_TAG idcode"), "svf-characters",
       "STATE RESET;\r", "carriage return at column 13"},
      {"byte above 0x7E", Replaced(s, "! DESIGN: small", "! DESIGN: sm\xC3\xA4ll"), "svf-characters", "! DESIGN",
       "byte 0xC3 at column 13"},
      {"control character", Replaced(s, "!Check IDCODE", "!Check\x01IDCODE"), "svf-characters", "!Check",
       "byte 0x01 at column 7"},
      {"line of 257 characters", Replaced(s, "!Check IDCODE", longComment), "svf-line-length", longComment,
       "line of 257 characters"},
      {"comment after a statement", Replaced(s, "FREQUENCY 4E6 HZ;", "FREQUENCY 4E6 HZ;     !Set TCK to 4MHz"),
       "svf-comment", "FREQUENCY", "comment \"!Set TCK to 4MHz\" after statement text"},
      {"comment with //", Replaced(s, "!Check IDCODE", "//Check IDCODE"), "svf-comment", "//Check", "'//' comment"},
      {"indented comment", Replaced(s, "!Check IDCODE", "  !Check IDCODE"), "svf-comment", "  !Check",
       "comment indented by 2 blanks"},
      {"comment inside a statement", Replaced(s, "        MASK (FFFF", "!between\n        MASK (FFFF"), "svf-comment",
       "!between", "comment inside the SDR statement of line"},
      {"two statements on a line", Replaced(s, "SIR 8 TDI (87);\n", "SIR 8 TDI (87); "), "svf-statement-line",
       "SIR 8 TDI (87);", "a second statement \"SDR 2 TDI (2);\" after ';'"},
      {"indented statement", Replaced(s, kFirstState, " STATE RESET;\n! ZLV_TE_TAG idcode"), "svf-statement-line",
       " STATE RESET;", "statement indented by 1 blank"},
      {"statement without ';'", Replaced(s, "RUNTEST IDLE 3 TCK;", "RUNTEST IDLE 3 TCK"), "svf-statement-line",
       "RUNTEST IDLE 3 TCK", "the RUNTEST statement of line"},
      {"continuation with TDI", Replaced(s, "SDR 32 TDI (00000000) TDO", "SDR 32\n        TDI (00000000) TDO"),
       "svf-statement-line", "        TDI (00000000)", "continuation of the SDR statement of line"},
      {"continuation in the first column", Replaced(s, "        MASK (FFFF", "MASK (FFFF"), "svf-statement-line",
       "MASK (FFFF", "continuation of the SDR statement of line"},
      {"empty line inside a statement", Replaced(s, "        MASK (FFFF", "\n        MASK (FFFF"), "svf-statement-line",
       "3FF)\n\n", "empty line inside the SDR statement of line"},
      {"value over two lines", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDI (\n2);"), "svf-statement-line", "SDR 2 TDI (",
       "the value of TDI does not close on its line"},
      {"no blank before a value", Replaced(s, "SIR 8 TDI (0F);", "SIR 8 TDI(0F);"), "svf-blank", "SIR 8 TDI(0F)",
       "no blank between TDI and its value"},
      {"two blanks before a value", Replaced(s, "MASK (0FFFFFFF)", "MASK  (0FFFFFFF)"), "svf-blank", "SDR 32",
       "2 blanks between MASK and its value"},
      {"two blanks between words", Replaced(s, "RUNTEST IDLE 3 TCK;", "RUNTEST  IDLE 3 TCK;"), "svf-blank",
       "RUNTEST  IDLE", "2 blanks between RUNTEST and IDLE"},
      {"no blank after a value", Replaced(s, "TDO (0F1041CF) MASK", "TDO (0F1041CF)MASK"), "svf-blank", "SDR 32",
       "no blank between (0F1041CF) and MASK"},
      {"blank before ';'", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDI (2) ;"), "svf-blank", "SDR 2 TDI",
       "1 blank before ';'"},
      {"blank at the end of a line", Replaced(s, kFirstState, "STATE RESET; \n! ZLV_TE_TAG idcode"), "svf-blank",
       "STATE RESET; ", "blank at the end of the line"},
      {"blank inside a value", Replaced(s, "TDI (00000000)", "TDI (0000 0000)"), "svf-blank", "SDR 32",
       "blank inside the value of TDI"},
      {"line of blanks", Replaced(s, "4D7F\n\n", "4D7F\n  \n"), "svf-blank", "  \n", "a line of 2 blanks only"},
      {"lower-case command", Replaced(s, kFirstState, "state RESET;\n! ZLV_TE_TAG idcode"), "svf-case", "state RESET",
       "'state'"},
      {"lower-case number", Replaced(s, "FREQUENCY 4E6 HZ;", "FREQUENCY 4e6 HZ;"), "svf-case", "FREQUENCY", "'4e6'"},
      {"lower-case digits", Replaced(s, "MASK (0B)", "MASK (0b)"), "svf-case", "MASK (0b)", "value (0b) of MASK"},
      {"unknown command", Replaced(s, kFirstState, "STATUS RESET;\n! ZLV_TE_TAG idcode"), "svf-syntax", "STATUS",
       "unknown SVF command STATUS"},
      {"SVF command gadro does not write", Replaced(s, kFirstState, kFirstState + "\nTRST OFF;"), "svf-syntax",
       "TRST OFF;", "TRST is an SVF command that gadro does not write"},
      {"ENDIR in another state", Replaced(s, "ENDIR IRPAUSE;", "ENDIR IDLE;"), "svf-syntax", "ENDIR",
       "ENDIR takes IRPAUSE alone"},
      {"ENDDR in another state", Replaced(s, "ENDDR DRPAUSE;", "ENDDR DRPAUSE IDLE;"), "svf-syntax", "ENDDR",
       "ENDDR takes DRPAUSE alone"},
      {"STATE with a path", Replaced(s, kFirstState, "STATE IDLE RESET;\n! ZLV_TE_TAG idcode"), "svf-syntax",
       "STATE IDLE", "STATE takes RESET alone"},
      {"FREQUENCY without a frequency", Replaced(s, "FREQUENCY 4E6 HZ;", "FREQUENCY;"), "svf-syntax", "FREQUENCY",
       "FREQUENCY takes a frequency in HZ"},
      {"RUNTEST without IDLE", Replaced(s, "RUNTEST IDLE 3 TCK;", "RUNTEST 3 TCK;"), "svf-syntax", "RUNTEST 3 TCK",
       "RUNTEST takes IDLE and a count of TCK or a time in SEC"},
      {"RUNTEST with MAXIMUM", Replaced(s, "RUNTEST IDLE 1E-3 SEC;", "RUNTEST IDLE 1E-3 SEC MAXIMUM 1E-2 SEC;"),
       "svf-syntax", "RUNTEST IDLE 1E-3", "RUNTEST takes IDLE and a count of TCK or a time in SEC"},
      {"RUNTEST in SCK", Replaced(s, "RUNTEST IDLE 3 TCK;", "RUNTEST IDLE 3 SCK;"), "svf-syntax", "RUNTEST IDLE 3",
       "RUNTEST takes IDLE and a count of TCK or a time in SEC"},
      {"scan without length", Replaced(s, "SDR 2 TDI (2);", "SDR TDI (2);"), "svf-syntax", "SDR TDI",
       "SDR starts with its length in bits"},
      {"unknown field", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDX (2);"), "svf-syntax", "SDR 2 TDX",
       "SDR: TDX is not TDI, TDO or MASK"},
      {"field without value", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDI;"), "svf-syntax", "SDR 2 TDI;",
       "SDR: TDI takes a hexadecimal value in parentheses"},
      {"';' without a statement", Replaced(s, "SDR 2 TDI (2);\n", "SDR 2 TDI (2);\n;\n"), "svf-syntax", "\n;\n",
       "';' without a statement before it"},
      {"')' without '('", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDI (2));"), "svf-syntax", "SDR 2 TDI",
       "')' without '('"},
      {"no statement", Cut(s, "! CHECKSUM: 4D7F\n"), "svf-syntax", "! CHECKSUM", "no SVF statement in the file"},
      {"cut inside a statement", Cut(s, "        TDO (4D7FFF0000000000000000FFFFFFF3FF)\n"), "svf-syntax", "SDR 128",
       "the file ends inside the SDR statement: no ';' (the file is cut short)"},
      {"cut inside a value", Cut(s, "SDR 128 TDI (0000"), "svf-syntax", "SDR 128",
       "the file ends inside a value opened with '(' (the file is cut short)"},
      {"TDO before TDI", Replaced(s, "SDR 32 TDI (00000000) TDO (0F1041CF)", "SDR 32 TDO (0F1041CF) TDI (00000000)"),
       "svf-field-order", "SDR 32", "SDR: TDI after TDO: the fields stand in the order TDI, TDO, MASK"},
      {"MASK before TDO", Replaced(s, "TDO (0F1041CF) MASK (0FFFFFFF)", "MASK (0FFFFFFF) TDO (0F1041CF)"),
       "svf-field-order", "SDR 32", "SDR: TDO after MASK"},
      {"field twice", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDI (2) TDI (2);"), "svf-field-order", "SDR 2 TDI",
       "SDR: TDI given twice"},
      {"SMASK", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDI (2) SMASK (3);"), "svf-field-order", "SDR 2 TDI",
       "SDR: SMASK: gadro's scans have the fields TDI, TDO and MASK only"},
      {"scan without TDI", Replaced(s, "SIR 8 TDI (81);", "SIR 8;"), "svf-field-order", "SIR 8;",
       "SIR 8 without TDI: every scan gives its TDI"},
      {"MASK without TDO", Replaced(s, "SDR 5 TDI (00) TDO (00) MASK (0B);", "SDR 5 TDI (00) MASK (0B);"),
       "svf-field-order", "SDR 5 TDI (00) MASK", "SDR 5: MASK without TDO"},
      {"length with a leading zero", Replaced(s, "SDR 2 TDI (2);", "SDR 02 TDI (2);"), "svf-number", "SDR 02",
       "SDR 02: a length is a decimal number from 1 on, without leading zeros"},
      {"length 0", Replaced(s, "SDR 2 TDI (2);", "SDR 0 TDI (0);"), "svf-number", "SDR 0",
       "SDR 0: a length is a decimal number from 1 on"},
      {"count with a leading zero", Replaced(s, "RUNTEST IDLE 3 TCK;", "RUNTEST IDLE 03 TCK;"), "svf-number",
       "RUNTEST IDLE 03", "RUNTEST 03 TCK: a count is a decimal number without leading zeros"},
      {"time with a fraction", Replaced(s, "RUNTEST IDLE 1E-3 SEC;", "RUNTEST IDLE 1.0E-3 SEC;"), "svf-number",
       "RUNTEST IDLE 1.0E-3", "RUNTEST 1.0E-3: a time or frequency is written as digits"},
      {"frequency with '+'", Replaced(s, "FREQUENCY 4E6 HZ;", "FREQUENCY 4E+6 HZ;"), "svf-number", "FREQUENCY",
       "FREQUENCY 4E+6: a time or frequency"},
      {"time with a leading zero", Replaced(s, "RUNTEST IDLE 10000E-6 SEC;", "RUNTEST IDLE 01E-2 SEC;"), "svf-number",
       "RUNTEST IDLE 01E-2", "RUNTEST 01E-2"},
      {"too few digits", Replaced(s, "SDR 32 TDI (00000000)", "SDR 32 TDI (0)"), "svf-number", "SDR 32",
       "SDR 32 TDI (0): 1 digit where 32 bits take exactly 8"},
      {"too many digits", Replaced(s, "SIR 8 TDI (87);", "SIR 8 TDI (087);"), "svf-number", "SIR 8 TDI (087)",
       "SIR 8 TDI (087): 3 digits where 8 bits take exactly 2"},
      {"empty value", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDI ();"), "svf-number", "SDR 2 TDI ()",
       "SDR 2 TDI (): 0 digits where 2 bits take exactly 1"},
      {"no hexadecimal digit", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDI (G);"), "svf-number", "SDR 2 TDI (G)",
       "SDR 2 TDI (G): 'G' is no hexadecimal digit"},
      {"value beyond its length", Replaced(s, "SDR 2 TDI (2);", "SDR 2 TDI (7);"), "svf-scan", "SDR 2 TDI (7)",
       "SDR 2 TDI (7): the value has 3 significant bits, more than the length"},
      {"instruction of another length", Replaced(s, "SIR 8 TDI (87);", "SIR 7 TDI (07);"), "svf-scan", "SIR 7",
       "SIR 7: the instruction register is 8 bits long"},
      {"data register of another length",
       Replaced(s, "4E-3 SEC;\nSDR 5 TDI (00) TDO (00) MASK (0B);", "4E-3 SEC;\nSDR 6 TDI (00) TDO (00) MASK (0B);"),
       "svf-scan", "SDR 6", "SDR 6 after instruction 84: that instruction's data register is 5 bits long"},
      {"scan longer than a line can hold", Replaced(s, "SDR 2 TDI (2);", "SDR 1025 TDI (2);"), "svf-scan", "SDR 1025",
       "SDR 1025: a scan is at most 1024 bits long"},
      {"header of 65 fields", Replaced(s, "! CHECKSUM: 4D7F\n", "! CHECKSUM: 4D7F\n" + ManyHeaderFields(59)), "svf-header",
       "! FIELD58:", "header field FIELD58 beyond the 64 fields a header may have"},
      {"no header", Replaced(s, Cut(s, "! CHECKSUM: 4D7F\n"), ""), "svf-header", "",
       "no header: the file does not start with \"! KEY: value\" comment lines"},
      {"header without IDCODE", Replaced(s, "! IDCODE: 0F1041CF\n", ""), "svf-header", "", "header has no IDCODE line"},
      {"header key twice", Replaced(s, "! DESIGN: small\n", "! DESIGN: small\n! DESIGN: large\n"), "svf-header",
       "! DESIGN: large", "header key DESIGN given twice"},
      {"header IDCODE of 7 digits", Replaced(s, "! IDCODE: 0F1041CF", "! IDCODE: 0F1041C"), "svf-header", "! IDCODE",
       "header IDCODE 0F1041C is not 8 hexadecimal digits"},
      {"end elsewhere than STATE RESET", Replaced(s, "SIR 8 TDI (81);\nSTATE RESET;\n", "SIR 8 TDI (81);\n"), "svf-end",
       "SIR 8 TDI (81)", "the file ends with SIR, not with STATE RESET;"},
      {"last line without line feed", s.substr(0, s.rfind("STATE RESET;") + 12), "svf-end", "SIR 8 TDI (81);\nSTATE",
       "the last line has no line feed (the file is cut short)"},
  };
}

// The line on which the marker's last character stands; line 1 without a marker.
int LineOfCase(const RuleCase& c) {
  if (c.marker.empty()) return 1;
  const auto feeds = std::count(c.marker.begin(), c.marker.end() - 1, '\n');
  return LineOf(c.text, c.marker) + static_cast<int>(feeds);
}

TEST(SvfRules, TheSoundFormPassesWithEveryVariantGadroMayWrite) {
  const std::string nineBlanks = Replaced(Replaced(kSound, "        TDO (4D7F", "         TDO (4D7F"),
                                          "        MASK (FFFF", "         MASK (FFFF");
  const std::vector<std::string> files = {
      Edited("sound.svf", kSound),
      Edited("sound_256.svf", Replaced(kSound, "!Check IDCODE", "!" + std::string(255, 'x'))),
      Edited("sound_nine_blanks.svf", nineBlanks),
      Edited("sound_trailing_comment.svf", kSound + "! after the end\n"),
  };
  std::string arguments = "check --json";
  for (const std::string& file : files) arguments += " " + Quote(file);
  const inspect::JsonRun run = inspect::RunGadroJson(arguments);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.document["files"].items.size(), files.size()) << run.out;
  for (const json::Value& file : run.document["files"].items) {
    EXPECT_EQ(file["format"].text, "SVF") << file["file"].text;
    EXPECT_TRUE(file["sound"].boolean) << file["file"].text << "\n" << run.out;
  }
}

TEST(SvfRules, EveryCaseIsRefusedWithItsRuleAtItsLine) {
  const std::vector<RuleCase> cases = Cases();
  std::string arguments = "check --json";
  std::vector<std::string> files;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    files.push_back(Edited("rule_" + std::to_string(i) + ".svf", cases[i].text));
    arguments += " " + Quote(files.back());
  }
  const inspect::JsonRun run = inspect::RunGadroJson(arguments);
  EXPECT_EQ(run.exitCode, 1);
  const json::Value& reports = run.document["files"];
  ASSERT_EQ(reports.items.size(), cases.size()) << run.out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RuleCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const json::Value& report = reports.items[i];
    EXPECT_EQ(report["file"].text, files[i]);
    EXPECT_FALSE(report["sound"].boolean);
    const auto& problems = report["problems"].items;
    std::string all;
    for (const json::Value& p : problems) {
      all += std::to_string(p["line"].AsInteger()) + ": " + p["message"].text + " [" + p["rule"].text + "]\n";
    }
    ASSERT_EQ(problems.size(), 1u) << all;
    EXPECT_EQ(problems[0]["rule"].text, c.rule) << all;
    EXPECT_EQ(problems[0]["line"].AsInteger(), LineOfCase(c)) << all;
    EXPECT_EQ(problems[0]["message"].text.rfind(c.message, 0), 0u)
        << "expected a message starting with " << c.message << "\n"
        << all;
  }
}

// The rule table of docs/svf-rules.md names exactly the rules that the cases refuse.
TEST(SvfRules, EveryRuleOfTheDocumentHasARefusedCase) {
  const std::string document = ReadWholeFile(GADRO_SOURCE_DIR "/docs/svf-rules.md");
  std::set<std::string> documented;
  const std::regex row("\n\\| `(svf-[a-z-]+)` \\|");
  for (auto it = std::sregex_iterator(document.begin(), document.end(), row); it != std::sregex_iterator(); ++it) {
    documented.insert((*it)[1]);
  }
  std::set<std::string> refused;
  for (const RuleCase& c : Cases()) refused.insert(c.rule);
  EXPECT_GE(documented.size(), 12u);
  EXPECT_EQ(documented, refused);
}

}  // namespace
