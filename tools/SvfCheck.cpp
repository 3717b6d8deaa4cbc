// The statement half of the SVF check (docs/svf-rules.md): the statements gadro writes and their
// forms, the order of a scan's fields, the forms of numbers, scan values within their lengths, the
// header and the end of the file. The layout is read and judged by SvfReader.cpp, which hands the
// statements over one at a time; the check keeps only what its rules need of them: the header, the
// data register length of each instruction, the statement counts and the last statement's form.
#include "SvfCheck.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "SvfReader.h"
#include "host/ZelvoText.h"

namespace gadrotool {

namespace {

using namespace std::string_view_literals;

using svf::Shown;
using svf::Statement;
using svf::Word;
using Stage = svf::Problems::Stage;

// The keys every header of ours carries; `gadro info` shows them.
const char* const kRequiredHeader[] = {"CREATOR", "DEVICE", "PACKAGE", "IDCODE", "DESIGN", "CHECKSUM"};

// The most header fields a file may have (gadro writes 13); the ones after them are refused.
constexpr std::size_t kMaxHeaderFields = 64;

// The SVF commands, counted by name: the ones gadro writes, then the ones it never writes (refused
// as such, not as unknown words).
constexpr std::array<std::string_view, 14> kCommands = {"SDR", "SIR",  "RUNTEST", "ENDIR", "ENDDR", "STATE", "FREQUENCY",
                                                   "HIR", "HDR",  "TIR",     "TDR",   "TRST",  "PIO",   "PIOMAP"};
constexpr std::size_t kFirstUnwritten = 7;

// The instruction register of every die of the family.
constexpr long kInstructionLength = 8;
// The longest scan: a value stands on one line, of at most 256 characters of 4 bits each.
constexpr long kMaxScanBits = 4 * static_cast<long>(svf::kMaxLineLength);

// The fields of a scan, in the one order gadro writes them, and SMASK, which it never writes.
constexpr std::string_view kFieldOrder[] = {"TDI", "TDO", "MASK"};
constexpr int kTdi = 0, kTdo = 1, kMask = 2, kSmask = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool AllDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit); }

// A positive decimal integer without leading zeros, of at most nine digits.
bool IsCount(std::string_view text) { return AllDigits(text) && text[0] != '0' && text.size() <= 9; }

// A time or a frequency: a count, optionally followed by E, an optional '-' and a count.
bool IsReal(std::string_view text) {
  const std::size_t e = text.find('E');
  if (e == std::string_view::npos) return IsCount(text);
  const std::string_view exponent = text.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  return IsCount(text.substr(0, e)) && IsCount(negative ? exponent.substr(1) : exponent);
}

bool StartsWithDigit(const Word& word) { return !word.value && IsDigit(word.text[0]); }

int FieldRank(std::string_view name) {
  for (int rank = 0; rank < 3; ++rank) {
    if (name == kFieldOrder[rank]) return rank;
  }
  return -1;
}

// The fields of one scan: the value of each (without its parentheses), the last one given.
struct ScanFields {
  std::array<std::string_view, 4> value;
  std::array<bool, 4> given{};
};

class Checker : public svf::StatementSink {
 public:
  Checker(svf::Problems& problems, SvfReport& report) : m_problems(problems), m_report(report) {}

  void LeadingComment(const svf::CommentLine& comment) override { TakeHeaderLine(comment); }

  void TakeStatement(const Statement& statement) override {
    if (!m_headerChecked) CheckHeader();
    CheckStatement(statement);
    m_last.line = statement.line;
    m_last.reset = EndsInReset(statement);
    if (!m_last.reset) m_last.command = statement.words.front().text;
  }

  void End(const svf::ReadEnd& read) {
    // A file read only in part says nothing of its header or end.
    if (!read.stopped) {
      if (!m_headerChecked) CheckHeader();
      if (!read.anyStatement) {
        if (m_problems.Count() == 0) Fail(Stage::kEnd, read.lineCount, svf::kRuleSyntax, "no SVF statement in the file");
      } else if (!read.cutShort && !m_last.reset) {
        Fail(Stage::kEnd, m_last.line, svf::kRuleEnd,
             "the file ends with " + Shown(m_last.command) + ", not with STATE RESET; (the file is cut short)");
      } else if (!read.cutShort && !read.endsWithLineFeed) {
        Fail(Stage::kEnd, read.lineCount, svf::kRuleEnd, "the last line has no line feed (the file is cut short)");
      }
    }
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
      if (m_counts[i] > 0) m_report.statements[std::string(kCommands[i])] = m_counts[i];
    }
    m_report.problems = m_problems.Kept();
  }

 private:
  void Fail(Stage stage, int line, const char* rule, const std::string& message) {
    m_problems.Add(stage, line, rule, message);
  }
  void Fail(int line, const char* rule, const std::string& message) { Fail(Stage::kStatement, line, rule, message); }

  // Our files hand the TAP back in Test-Logic-Reset; a file that stops elsewhere lost its end.
  static bool EndsInReset(const Statement& last) {
    return last.words.size() == 2 && last.words[0].text == "STATE"sv && last.words[1].text == "RESET"sv;
  }

  void TakeHeaderLine(const svf::CommentLine& comment) {
    const std::string text = ZelvoTrim(std::string(comment.text), " ");
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return;  // a comment that is no header field
    const std::string key = text.substr(0, colon);
    if (key.find(' ') != std::string::npos) return;
    if (m_report.header.size() == kMaxHeaderFields) {
      if (!m_headerFull) {
        Fail(Stage::kHeader, comment.line, svf::kRuleHeader,
             "header field " + Shown(key) + " beyond the " + std::to_string(kMaxHeaderFields) +
                 " fields a header may have");
      }
      m_headerFull = true;
      return;
    }
    for (const auto& [existing, value] : m_report.header) {
      if (existing == key)
        Fail(Stage::kHeader, comment.line, svf::kRuleHeader, "header key " + Shown(key) + " given twice");
    }
    m_report.header.emplace_back(key, ZelvoTrim(text.substr(colon + 1), " "));
    m_headerLines.push_back(comment.line);
  }

  void CheckHeader() {
    m_headerChecked = true;
    if (m_report.header.empty()) {
      Fail(Stage::kHeader, 1, svf::kRuleHeader,
           "no header: the file does not start with \"! KEY: value\" comment lines");
      return;
    }
    for (const char* key : kRequiredHeader) {
      const bool present = std::any_of(m_report.header.begin(), m_report.header.end(),
                                       [&](const auto& field) { return field.first == key; });
      if (!present) Fail(Stage::kHeader, 1, svf::kRuleHeader, std::string("header has no ") + key + " line");
    }
    // A key given twice is named at its last line.
    int idcodeLine = 0;
    for (std::size_t i = 0; i < m_report.header.size(); ++i) {
      if (m_report.header[i].first == "IDCODE") idcodeLine = m_headerLines[i];
    }
    for (const auto& [key, value] : m_report.header) {
      const bool hex8 = value.size() == 8 && std::all_of(value.begin(), value.end(), [](char c) { return HexDigit(c) >= 0; });
      if (key == "IDCODE" && !hex8)
        Fail(Stage::kHeader, idcodeLine, svf::kRuleHeader,
             "header IDCODE " + Shown(value) + " is not 8 hexadecimal digits");
    }
  }

  // True when the statement's words are exactly these (an empty text stands for any word).
  static bool Shaped(const Statement& statement, std::initializer_list<std::string_view> shape) {
    if (statement.words.size() != shape.size()) return false;
    std::size_t i = 0;
    for (const std::string_view expected : shape) {
      const Word& word = statement.words[i++];
      if (word.value || (!expected.empty() && word.text != expected)) return false;
    }
    return true;
  }

  static std::size_t CommandIndex(std::string_view command) {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
      if (command == kCommands[i]) return i;
    }
    return kCommands.size();
  }

  void CheckStatement(const Statement& statement) {
    const std::string& command = statement.words.front().text;
    const std::size_t index = CommandIndex(command);
    if (index < kCommands.size()) ++m_counts[index];
    if (command == "SIR"sv || command == "SDR"sv) {
      CheckScan(statement);
    } else if (command == "ENDIR"sv || command == "ENDDR"sv) {
      const char* pause = command == "ENDIR"sv ? "IRPAUSE" : "DRPAUSE";
      if (!Shaped(statement, {command, pause})) {
        Fail(statement.line, svf::kRuleSyntax,
             command + " takes " + pause + " alone: gadro's scans end in the pause state");
      }
    } else if (command == "STATE"sv) {
      if (!Shaped(statement, {"STATE", "RESET"})) {
        Fail(statement.line, svf::kRuleSyntax,
             "STATE takes RESET alone: gadro moves the TAP by STATE only to Test-Logic-Reset, with no path");
      }
    } else if (command == "FREQUENCY"sv) {
      if (!Shaped(statement, {"FREQUENCY", "", "HZ"}) || !StartsWithDigit(statement.words[1])) {
        Fail(statement.line, svf::kRuleSyntax, "FREQUENCY takes a frequency in HZ, as in FREQUENCY 4E6 HZ;");
      } else {
        CheckReal(statement.words[1], "FREQUENCY");
      }
    } else if (command == "RUNTEST"sv) {
      CheckRuntest(statement);
    } else if (index < kCommands.size() && index >= kFirstUnwritten) {
      Fail(statement.line, svf::kRuleSyntax, command + " is an SVF command that gadro does not write");
    } else {
      Fail(statement.line, svf::kRuleSyntax, "unknown SVF command " + Shown(command));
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
           "RUNTEST " + Shown(amount.text) + " TCK: a count is a decimal number without leading zeros");
    } else if (timed) {
      CheckReal(amount, "RUNTEST");
    }
  }

  void CheckReal(const Word& number, const std::string& command) {
    if (!IsReal(number.text)) {
      Fail(number.line, svf::kRuleNumber,
           command + " " + Shown(number.text) +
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
           command + " " + Shown(w[1].text) + ": a length is a decimal number from 1 on, without leading zeros");
      return;
    }
    const long length = std::stol(w[1].text);
    if (length > kMaxScanBits) {
      Fail(w[1].line, svf::kRuleScan,
           command + " " + w[1].text + ": a scan is at most " + std::to_string(kMaxScanBits) +
               " bits long, as many as the hexadecimal digits of a line of " + std::to_string(svf::kMaxLineLength) +
               " characters hold");
      return;
    }
    ScanFields fields;
    bool tdiSound = false;
    int lastRank = -1;
    std::string lastName;
    for (std::size_t at = 2; at < w.size(); at += 2) {
      const std::string& name = w[at].text;
      const int rank = w[at].value ? -1 : FieldRank(name);
      if (rank < 0 && (w[at].value || name != "SMASK"sv)) {
        Fail(w[at].line, svf::kRuleSyntax, command + ": " + Shown(name, 16) + " is not TDI, TDO or MASK");
        return;
      }
      if (at + 1 >= w.size() || !w[at + 1].value) {
        Fail(w[at].line, svf::kRuleSyntax, command + ": " + name + " takes a hexadecimal value in parentheses");
        return;
      }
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
      const std::string_view value = std::string_view(w[at + 1].text).substr(1, w[at + 1].text.size() - 2);
      const int field = rank < 0 ? kSmask : rank;
      fields.value[field] = value;
      fields.given[field] = true;
      const bool sound = CheckValue(command, name, value, length, w[at + 1].line);
      if (field == kTdi) tdiSound = sound;
    }
    if (!fields.given[kTdi]) {
      Fail(statement.line, svf::kRuleFieldOrder,
           command + " " + w[1].text +
               " without TDI: every scan gives its TDI, so that no player shifts the data of an earlier scan");
    } else if (fields.given[kMask] && !fields.given[kTdo]) {
      Fail(statement.line, svf::kRuleFieldOrder,
           command + " " + w[1].text + ": MASK without TDO: a mask goes with the TDO it masks");
    }
    CheckRegisterLength(statement, command, length, fields, tdiSound);
  }

  // The instruction register's length; one data register length after each instruction. A scan
  // without TDI leaves the instruction as it was; one whose TDI is no sound 8-bit value makes it
  // unknown, and the data scans after it are not compared.
  void CheckRegisterLength(const Statement& statement, const std::string& command, long length,
                           const ScanFields& fields, bool tdiSound) {
    if (command == "SIR"sv) {
      if (m_report.irLength == 0) m_report.irLength = static_cast<int>(length);
      if (length != kInstructionLength) {
        Fail(statement.line, svf::kRuleScan,
             "SIR " + std::to_string(length) + ": the instruction register is " + std::to_string(kInstructionLength) +
                 " bits long");
      }
      if (fields.given[kTdi]) {
        m_instruction = length == kInstructionLength && tdiSound ? Significant(fields.value[kTdi]) : std::string();
        m_register = nullptr;
      }
    } else if (!m_instruction.empty()) {
      if (m_register == nullptr) {
        const auto [found, fresh] = m_drLength.emplace(m_instruction, LastScan{length, statement.line});
        m_register = &found->second;
        if (fresh) return;
      }
      if (m_register->length != length) {
        Fail(statement.line, svf::kRuleScan,
             "SDR " + std::to_string(length) + " after instruction " + m_instruction +
                 ": that instruction's data register is " + std::to_string(m_register->length) + " bits long (line " +
                 std::to_string(m_register->line) + ")");
      }
    }
  }

  // The value without leading zeros ("0" for zero), for comparing instructions.
  static std::string Significant(std::string_view hex) {
    const std::size_t first = hex.find_first_not_of('0');
    return first == std::string_view::npos ? std::string("0") : std::string(hex.substr(first));
  }

  // True when the value is sound for the scan's length.
  bool CheckValue(const std::string& command, const std::string& name, std::string_view hex, long length, int line) {
    const auto scan = [&] {
      return command + " " + std::to_string(length) + " " + name + " (" + Shown(hex, 16) + ")";
    };
    const auto bad = std::find_if(hex.begin(), hex.end(), [](char c) { return HexDigit(c) < 0; });
    if (bad != hex.end()) {
      Fail(line, svf::kRuleNumber, scan() + ": '" + std::string(1, *bad) + "' is no hexadecimal digit");
      return false;
    }
    // At most kMaxScanBits / 4 digits: no size here can wrap.
    const std::size_t digits = static_cast<std::size_t>((length + 3) / 4);
    if (hex.size() != digits) {
      Fail(line, svf::kRuleNumber,
           scan() + ": " + std::to_string(hex.size()) + " digit" + (hex.size() == 1 ? "" : "s") + " where " +
               std::to_string(length) + " bits take exactly " + std::to_string(digits));
      return false;
    }
    // Only the leading digit can hold bits at or above the length.
    int top = HexDigit(hex[0]);
    int topBits = 0;
    for (; top != 0; top >>= 1) ++topBits;
    const long significant = 4 * static_cast<long>(digits - 1) + topBits;
    if (topBits > 0 && significant > length) {
      Fail(line, svf::kRuleScan,
           scan() + ": the value has " + std::to_string(significant) + " significant bits, more than the length");
      return false;
    }
    return true;
  }

  svf::Problems& m_problems;
  SvfReport& m_report;
  std::vector<int> m_headerLines;  // the line of each header field
  bool m_headerFull = false;
  bool m_headerChecked = false;
  std::array<int, kCommands.size()> m_counts{};
  struct {
    int line = 0;
    std::string command;
    bool reset = false;
  } m_last;                   // the last statement read
  std::string m_instruction;  // the last sound SIR's TDI value, without leading zeros
  std::map<std::string, LastScan> m_drLength;
  LastScan* m_register = nullptr;  // m_drLength's entry of m_instruction, once an SDR follows it
};

}  // namespace

SvfReport CheckSvfText(std::string_view text, const std::string& fileName, std::size_t pieceBytes) {
  SvfReport report;
  svf::Problems problems(fileName);
  Checker checker(problems, report);
  svf::Reader reader(problems, checker);
  const std::size_t piece = pieceBytes == 0 ? std::max<std::size_t>(text.size(), 1) : pieceBytes;
  for (std::size_t at = 0; at < text.size(); at += piece) reader.Feed(text.substr(at, piece));
  checker.End(reader.Finish());
  return report;
}

SvfReport CheckSvfFile(const std::filesystem::path& file) {
  SvfReport report;
  svf::Problems problems(file.string());
  Checker checker(problems, report);
  checker.End(svf::ReadSvfFile(file, problems, checker));
  return report;
}

bool IsSvfFileName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".SVF";
}

}  // namespace gadrotool
