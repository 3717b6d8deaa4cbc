// The statement half of the SVF check (docs/svf-rules.md): the statements gadro writes and their
// forms, the order of a scan's fields, the forms of numbers, scan values within their lengths, the
// header and the end of the file. The layout is read and judged by SvfReader.cpp.
#include "SvfCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "SvfReader.h"
#include "TextRules.h"
#include "host/ZelvoText.h"

namespace gadrotool {

namespace {

using svf::Statement;
using svf::Word;

// The keys every header of ours carries; `gadro info` shows them.
const char* const kRequiredHeader[] = {"CREATOR", "DEVICE", "PACKAGE", "IDCODE", "DESIGN", "CHECKSUM"};

// SVF commands that gadro never writes: refused as such, not as unknown words.
const std::set<std::string> kUnwrittenCommands = {"HIR", "HDR", "TIR", "TDR", "TRST", "PIO", "PIOMAP"};

// The instruction register of every die of the family.
constexpr long kInstructionLength = 8;

// The fields of a scan, in the one order gadro writes them.
const char* const kFieldOrder[] = {"TDI", "TDO", "MASK"};

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A positive decimal integer without leading zeros, of at most nine digits.
bool IsCount(const std::string& text) { return AllDigits(text) && text[0] != '0' && text.size() <= 9; }

// A time or a frequency: a count, optionally followed by E, an optional '-' and a count.
bool IsReal(const std::string& text) {
  const std::size_t e = text.find('E');
  if (e == std::string::npos) return IsCount(text);
  const std::string exponent = text.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  return IsCount(text.substr(0, e)) && IsCount(negative ? exponent.substr(1) : exponent);
}

bool StartsWithDigit(const Word& word) { return !word.value && std::isdigit(static_cast<unsigned char>(word.text[0])); }

int FieldRank(const std::string& name) {
  for (int rank = 0; rank < 3; ++rank) {
    if (name == kFieldOrder[rank]) return rank;
  }
  return -1;
}

std::string Shown(const std::string& hex) { return hex.size() > 16 ? hex.substr(0, 16) + "..." : hex; }

class Checker {
 public:
  Checker(const std::string& fileName, SvfReport& report) : m_file(fileName), m_report(report) {}

  void Run(const std::string& text) {
    const svf::ReadText read = svf::ReadSvfText(text, m_file, m_report.problems);
    for (const svf::CommentLine& comment : read.leadingComments) TakeHeaderLine(comment);
    CheckHeader();
    for (const Statement& statement : read.statements) CheckStatement(statement);
    if (read.statements.empty()) {
      if (m_report.problems.empty()) Fail(read.lineCount, svf::kRuleSyntax, "no SVF statement in the file");
    } else if (!read.cutShort && !EndsInReset(read.statements.back())) {
      Fail(read.statements.back().line, svf::kRuleEnd,
           "the file ends with " + read.statements.back().words.front().text +
               ", not with STATE RESET; (the file is cut short)");
    } else if (!read.cutShort && !read.endsWithLineFeed) {
      Fail(read.lineCount, svf::kRuleEnd, "the last line has no line feed (the file is cut short)");
    }
    std::stable_sort(m_report.problems.begin(), m_report.problems.end(),
                     [](const stapl::Diagnostic& a, const stapl::Diagnostic& b) { return a.line < b.line; });
  }

 private:
  void Fail(int line, const char* rule, const std::string& message) {
    m_report.problems.push_back({m_file, line, rule, gadrojob::EscapedText(message)});
  }

  // Our files hand the TAP back in Test-Logic-Reset; a file that stops elsewhere lost its end.
  static bool EndsInReset(const Statement& last) {
    return last.words.size() == 2 && last.words[0].text == "STATE" && last.words[1].text == "RESET";
  }

  void TakeHeaderLine(const svf::CommentLine& comment) {
    const std::string text = ZelvoTrim(comment.text, " ");
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return;  // a comment that is no header field
    const std::string key = text.substr(0, colon);
    if (key.find(' ') != std::string::npos) return;
    for (const auto& [existing, value] : m_report.header) {
      if (existing == key) Fail(comment.line, svf::kRuleHeader, "header key " + key + " given twice");
    }
    m_report.header.emplace_back(key, ZelvoTrim(text.substr(colon + 1), " "));
    m_headerLines[key] = comment.line;
  }

  void CheckHeader() {
    if (m_report.header.empty()) {
      Fail(1, svf::kRuleHeader, "no header: the file does not start with \"! KEY: value\" comment lines");
      return;
    }
    for (const char* key : kRequiredHeader) {
      const bool present = std::any_of(m_report.header.begin(), m_report.header.end(),
                                       [&](const auto& field) { return field.first == key; });
      if (!present) Fail(1, svf::kRuleHeader, std::string("header has no ") + key + " line");
    }
    for (const auto& [key, value] : m_report.header) {
      const bool hex8 = value.size() == 8 && std::all_of(value.begin(), value.end(), [](char c) {
                          return std::isxdigit(static_cast<unsigned char>(c));
                        });
      if (key == "IDCODE" && !hex8)
        Fail(m_headerLines[key], svf::kRuleHeader, "header IDCODE " + value + " is not 8 hexadecimal digits");
    }
  }

  // True when the statement's words are exactly these (an empty text stands for any word).
  static bool Shaped(const Statement& statement, std::initializer_list<const char*> shape) {
    if (statement.words.size() != shape.size()) return false;
    std::size_t i = 0;
    for (const char* expected : shape) {
      const Word& word = statement.words[i++];
      if (word.value || (*expected != '\0' && word.text != expected)) return false;
    }
    return true;
  }

  void CheckStatement(const Statement& statement) {
    const std::string& command = statement.words.front().text;
    ++m_report.statements[command];
    if (command == "SIR" || command == "SDR") {
      CheckScan(statement);
    } else if (command == "ENDIR" || command == "ENDDR") {
      const char* pause = command == "ENDIR" ? "IRPAUSE" : "DRPAUSE";
      if (!Shaped(statement, {command.c_str(), pause})) {
        Fail(statement.line, svf::kRuleSyntax,
             command + " takes " + pause + " alone: gadro's scans end in the pause state");
      }
    } else if (command == "STATE") {
      if (!Shaped(statement, {"STATE", "RESET"})) {
        Fail(statement.line, svf::kRuleSyntax,
             "STATE takes RESET alone: gadro moves the TAP by STATE only to Test-Logic-Reset, with no path");
      }
    } else if (command == "FREQUENCY") {
      if (!Shaped(statement, {"FREQUENCY", "", "HZ"}) || !StartsWithDigit(statement.words[1])) {
        Fail(statement.line, svf::kRuleSyntax, "FREQUENCY takes a frequency in HZ, as in FREQUENCY 4E6 HZ;");
      } else {
        CheckReal(statement.words[1], "FREQUENCY");
      }
    } else if (command == "RUNTEST") {
      CheckRuntest(statement);
    } else if (kUnwrittenCommands.count(command) != 0) {
      Fail(statement.line, svf::kRuleSyntax, command + " is an SVF command that gadro does not write");
    } else {
      Fail(statement.line, svf::kRuleSyntax, "unknown SVF command " + command);
    }
  }

  // RUNTEST IDLE count TCK;  or  RUNTEST IDLE time SEC;
  void CheckRuntest(const Statement& statement) {
    const bool counted = Shaped(statement, {"RUNTEST", "IDLE", "", "TCK"});
    const bool timed = Shaped(statement, {"RUNTEST", "IDLE", "", "SEC"});
    if ((!counted && !timed) || !StartsWithDigit(statement.words[2])) {
      Fail(statement.line, svf::kRuleSyntax,
           "RUNTEST takes IDLE and a count of TCK or a time in SEC (RUNTEST IDLE 3 TCK;, RUNTEST IDLE 1E-3 SEC;)");
      return;
    }
    const Word& amount = statement.words[2];
    if (counted && !IsCount(amount.text)) {
      Fail(amount.line, svf::kRuleNumber,
           "RUNTEST " + amount.text + " TCK: a count is a decimal number without leading zeros");
    } else if (timed) {
      CheckReal(amount, "RUNTEST");
    }
  }

  void CheckReal(const Word& number, const std::string& command) {
    if (!IsReal(number.text)) {
      Fail(number.line, svf::kRuleNumber,
           command + " " + number.text +
               ": a time or frequency is written as digits without leading zeros, "
               "optionally followed by E and an exponent (4E6, 1E-3, 10000E-6, 25)");
    }
  }

  struct LastScan {
    long length = -1;
    int line = 0;
  };

  void CheckScan(const Statement& statement) {
    const auto& w = statement.words;
    const std::string& command = w[0].text;
    if (w.size() < 2 || !AllDigits(w[1].text) || w[1].value) {
      Fail(statement.line, svf::kRuleSyntax, command + " starts with its length in bits");
      return;
    }
    if (!IsCount(w[1].text)) {
      Fail(w[1].line, svf::kRuleNumber,
           command + " " + w[1].text + ": a length is a decimal number from 1 on, without leading zeros");
      return;
    }
    const long length = std::stol(w[1].text);
    std::map<std::string, std::string> fields;
    int lastRank = -1;
    std::string lastName;
    for (std::size_t at = 2; at < w.size(); at += 2) {
      const std::string& name = w[at].text;
      if (w[at].value || (FieldRank(name) < 0 && name != "SMASK")) {
        Fail(w[at].line, svf::kRuleSyntax, command + ": " + Shown(name) + " is not TDI, TDO or MASK");
        return;
      }
      if (at + 1 >= w.size() || !w[at + 1].value) {
        Fail(w[at].line, svf::kRuleSyntax, command + ": " + name + " takes a hexadecimal value in parentheses");
        return;
      }
      const int rank = FieldRank(name);
      if (rank < 0) {
        Fail(w[at].line, svf::kRuleFieldOrder,
             command + ": SMASK: gadro's scans have the fields TDI, TDO and MASK only");
      } else if (rank == lastRank) {
        Fail(w[at].line, svf::kRuleFieldOrder, command + ": " + name + " given twice");
      } else if (rank < lastRank) {
        Fail(w[at].line, svf::kRuleFieldOrder,
             command + ": " + name + " after " + lastName + ": the fields stand in the order TDI, TDO, MASK");
      }
      lastRank = std::max(lastRank, rank);
      lastName = name;
      const std::string& value = w[at + 1].text;
      fields[name] = value.substr(1, value.size() - 2);
      CheckValue(command, name, fields[name], length, w[at + 1].line);
    }
    if (!fields.count("TDI")) {
      Fail(statement.line, svf::kRuleFieldOrder,
           command + " " + w[1].text +
               " without TDI: every scan gives its TDI, so that no player shifts the data of an earlier scan");
    } else if (fields.count("MASK") && !fields.count("TDO")) {
      Fail(statement.line, svf::kRuleFieldOrder,
           command + " " + w[1].text + ": MASK without TDO: a mask goes with the TDO it masks");
    }
    CheckRegisterLength(statement, command, length, fields);
  }

  // The instruction register's length; one data register length after each instruction.
  void CheckRegisterLength(const Statement& statement, const std::string& command, long length,
                           std::map<std::string, std::string>& fields) {
    if (command == "SIR") {
      if (m_report.irLength == 0) m_report.irLength = static_cast<int>(length);
      if (length != kInstructionLength) {
        Fail(statement.line, svf::kRuleScan,
             "SIR " + std::to_string(length) + ": the instruction register is " + std::to_string(kInstructionLength) +
                 " bits long");
      }
      if (fields.count("TDI")) m_instruction = Significant(fields["TDI"]);
    } else if (!m_instruction.empty()) {
      const auto [found, fresh] = m_drLength.emplace(m_instruction, LastScan{length, statement.line});
      if (!fresh && found->second.length != length) {
        Fail(statement.line, svf::kRuleScan,
             "SDR " + std::to_string(length) + " after instruction " + m_instruction +
                 ": that instruction's data register is " + std::to_string(found->second.length) + " bits long (line " +
                 std::to_string(found->second.line) + ")");
      }
    }
  }

  // The value without leading zeros ("0" for zero), for comparing instructions.
  static std::string Significant(const std::string& hex) {
    const std::size_t first = hex.find_first_not_of('0');
    return first == std::string::npos ? "0" : hex.substr(first);
  }

  void CheckValue(const std::string& command, const std::string& name, const std::string& hex, long length, int line) {
    const std::string scan = command + " " + std::to_string(length) + " " + name + " (" + Shown(hex) + ")";
    const auto bad =
        std::find_if(hex.begin(), hex.end(), [](char c) { return !std::isxdigit(static_cast<unsigned char>(c)); });
    if (bad != hex.end()) {
      Fail(line, svf::kRuleNumber, scan + ": '" + std::string(1, *bad) + "' is no hexadecimal digit");
      return;
    }
    const std::size_t digits = static_cast<std::size_t>((length + 3) / 4);
    if (hex.size() != digits) {
      Fail(line, svf::kRuleNumber,
           scan + ": " + std::to_string(hex.size()) + " digit" + (hex.size() == 1 ? "" : "s") + " where " +
               std::to_string(length) + " bits take exactly " + std::to_string(digits));
      return;
    }
    // Only the leading digit can hold bits at or above the length.
    int top = std::stoi(hex.substr(0, 1), nullptr, 16);
    int topBits = 0;
    for (; top != 0; top >>= 1) ++topBits;
    const long significant = 4 * static_cast<long>(digits - 1) + topBits;
    if (topBits > 0 && significant > length) {
      Fail(line, svf::kRuleScan,
           scan + ": the value has " + std::to_string(significant) + " significant bits, more than the length");
    }
  }

  std::string m_file;
  SvfReport& m_report;
  std::map<std::string, int> m_headerLines;
  std::string m_instruction;  // the last SIR's TDI value
  std::map<std::string, LastScan> m_drLength;
};

}  // namespace

SvfReport CheckSvfText(const std::string& text, const std::string& fileName) {
  SvfReport report;
  Checker(fileName, report).Run(text);
  return report;
}

SvfReport CheckSvfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    SvfReport report;
    report.problems.push_back({file.string(), 0, svf::kRuleSyntax, "cannot read the file"});
    return report;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return CheckSvfText(text.str(), file.string());
}

bool IsSvfFileName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".SVF";
}

}  // namespace gadrotool
