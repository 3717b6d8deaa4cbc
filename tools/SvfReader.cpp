#include "SvfReader.h"

#include <algorithm>
#include <cstring>

#include "Problems.h"
#include "TextRules.h"
#include "host/HostInputFile.h"

namespace gadrotool::svf {

namespace {

// The ASCII letters in upper case; other bytes as they are.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool HasLowerCase(std::string_view text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

std::string Blanks(std::size_t count) { return count == 1 ? "1 blank" : std::to_string(count) + " blanks"; }

// Where a comment starts on a line: '!' or "//"; npos without one.
std::size_t CommentStart(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '!' || (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/')) return i;
  }
  return std::string_view::npos;
}

// The first of the characters that end a word (blank, parentheses, ';') from at on; npos without one.
std::size_t WordEnd(std::string_view text, std::size_t at) {
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == ' ' || c == '(' || c == ')' || c == ';') return at;
  }
  return std::string_view::npos;
}

// The file is read in pieces of this size.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

}  // namespace

std::string Shown(std::string_view text, std::size_t max) {
  return text.size() > max ? std::string(text.substr(0, max)) + "..." : std::string(text);
}

Problems::Problems(std::string fileName, std::size_t keep) : m_file(std::move(fileName)), m_keep(keep) {}

bool Problems::Before(const Entry& a, const Entry& b) {
  if (a.line != b.line) return a.line < b.line;
  if (a.stage != b.stage) return a.stage < b.stage;
  return a.order < b.order;
}

void Problems::Add(Stage stage, int line, const char* rule, std::string_view message) {
  Entry entry{line, stage, m_count++, {}};
  if (m_keep == 0) return;
  if (m_kept.size() == m_keep) {
    if (!Before(entry, m_kept.front())) return;
    std::pop_heap(m_kept.begin(), m_kept.end(), Before);
    m_kept.pop_back();
  }
  entry.problem = {m_file, line, rule, gadrojob::EscapedText(message)};
  m_kept.push_back(std::move(entry));
  std::push_heap(m_kept.begin(), m_kept.end(), Before);
}

std::vector<stapl::Diagnostic> Problems::Kept() const {
  std::vector<Entry> sorted = m_kept;
  std::sort(sorted.begin(), sorted.end(), Before);
  std::vector<stapl::Diagnostic> kept;
  kept.reserve(sorted.size());
  for (Entry& entry : sorted) kept.push_back(std::move(entry.problem));
  if (m_count > kept.size()) kept.push_back(stapl::MoreProblems(m_file, m_count - kept.size()));
  return kept;
}

// Splits the pieces into lines, and each line into the words of its statement. A line is judged
// when its line feed is read; a value still open at the end of a line is judged at the start of
// the next one, or at the end of the text, where it shows the file cut short.
class LineReader {
 public:
  LineReader(Problems& problems, StatementSink& sink) : m_problems(problems), m_sink(sink) {}

  void Feed(std::string_view piece) {
    while (!piece.empty() && !m_read.stopped) {
      const void* found = std::memchr(piece.data(), '\n', piece.size());
      const std::size_t length =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - piece.data()) : piece.size();
      if (m_overlong > 0 || m_partial.size() + length > kMaxReadLine) {
        // Too long to be held: only counted, up to its end.
        m_overlong = (m_overlong > 0 ? m_overlong : m_partial.size()) + length;
        std::string().swap(m_partial);
        if (found) EndOverlongLine();
      } else if (!found) {
        m_partial.append(piece);
      } else if (m_partial.empty()) {
        TakeLine(piece.substr(0, length));
      } else {
        m_partial.append(piece.substr(0, length));
        TakeLine(m_partial);
        m_partial.clear();
      }
      if (!found) return;
      piece.remove_prefix(length + 1);
    }
  }

  void Stop(const std::string& message) {
    Fail(0, kRuleSyntax, message);
    StopReading();
  }

  ReadEnd Finish() {
    if (!m_read.stopped && m_overlong > 0) {
      m_read.endsWithLineFeed = false;
      EndOverlongLine();
    } else if (!m_read.stopped && !m_partial.empty()) {
      m_read.endsWithLineFeed = false;
      TakeLine(m_partial);
    }
    if (!m_read.stopped && m_valueOpen) {
      m_read.cutShort = true;
      m_open = false;
      m_valueOpen = false;
      Fail(m_valueLine, kRuleSyntax, "the file ends inside a value opened with '(' (the file is cut short)");
    }
    if (!m_read.stopped && m_open) {
      m_read.cutShort = true;
      Fail(m_current.line, kRuleSyntax,
           "the file ends inside the " + Command() + " statement: no ';' (the file is cut short)");
    }
    m_read.lineCount = m_line;
    return m_read;
  }

  bool Stopped() const { return m_read.stopped; }

 private:
  enum class Previous { kLineStart, kWord, kValue };

  void Fail(int line, const char* rule, const std::string& message) {
    m_problems.Add(Problems::Stage::kLayout, line, rule, message);
  }

  void StopReading() {
    m_read.stopped = true;
    m_open = false;
    m_valueOpen = false;
  }

  std::string Command() const {
    return m_current.words.empty() ? std::string("empty") : Shown(m_current.words.front().text);
  }
  std::string OpenStatement() const {
    return "the " + Command() + " statement of line " + std::to_string(m_current.line);
  }

  // A value that stayed open at the end of the line before: it was to close on its own line.
  void NextLine() {
    if (m_valueOpen && m_valueLine == m_line) {
      Fail(m_line, kRuleStatementLine,
           "the value of " + Shown(m_valueField) + " does not close on its line: a value stands whole on one line");
    }
    ++m_line;
  }

  void EndOverlongLine() {
    NextLine();
    Fail(m_line, kRuleLineLength,
         "line of " + std::to_string(m_overlong) + " characters: SVF lines hold at most " +
             std::to_string(kMaxLineLength) + "; a line of more than " + std::to_string(kMaxReadLine) +
             " is not read, nor anything after it");
    StopReading();
  }

  // The first character that is no printable ASCII; a line ending in a carriage return loses it
  // here, so that the rest of its layout is judged on its own.
  void CheckCharacters(std::string_view& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c >= 0x20 && c <= 0x7E) continue;
      const std::string column = " at column " + std::to_string(i + 1);
      if (c == '\t') {
        Fail(m_line, kRuleCharacters, "tab" + column + ": gadro's files separate words with blanks only");
      } else if (c == '\r') {
        Fail(m_line, kRuleCharacters, "carriage return" + column + ": lines end with a line feed alone");
      } else {
        static const char kHex[] = "0123456789ABCDEF";
        const char code[] = {'0', 'x', kHex[c >> 4], kHex[c & 15], '\0'};
        Fail(m_line, kRuleCharacters, std::string("byte ") + code + column + ": SVF files hold printable ASCII only");
      }
      break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }

  void TakeLine(std::string_view line) {
    JudgeLine(line);
    // The line's text goes; the last word read stays for the messages of the lines after it.
    if (m_previousText.data() != m_previousHeld.data()) {
      m_previousHeld.assign(m_previousText);
      m_previousText = m_previousHeld;
    }
  }

  void JudgeLine(std::string_view line) {
    NextLine();
    CheckCharacters(line);
    if (line.size() > kMaxLineLength) {
      Fail(m_line, kRuleLineLength,
           "line of " + std::to_string(line.size()) + " characters: SVF lines hold at most " +
               std::to_string(kMaxLineLength));
    }
    if (m_valueOpen) {
      ContinueValue(line);
      return;
    }
    if (line.empty()) {
      if (m_open)
        Fail(m_line, kRuleStatementLine,
             "empty line inside " + OpenStatement() + ": a statement's lines follow one another");
      return;
    }
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos) {
      Fail(m_line, kRuleBlank, "a line of " + Blanks(line.size()) + " only: an empty line holds no blank");
      return;
    }
    const std::string_view rest = line.substr(indent);
    if (rest[0] == '!' || rest.substr(0, 2) == "//") {
      TakeCommentLine(rest, indent);
      return;
    }
    std::string_view statementText = rest;
    const std::size_t comment = CommentStart(rest);
    if (comment != std::string_view::npos) {
      Fail(m_line, kRuleComment,
           "comment \"" + Shown(rest.substr(comment)) +
               "\" after statement text: comments stand on lines of their own");
      statementText = rest.substr(0, comment);
      statementText = statementText.substr(0, statementText.find_last_not_of(' ') + 1);
    }
    TakeStatementText(statementText, indent);
  }

  void TakeCommentLine(std::string_view rest, std::size_t indent) {
    if (m_open) {
      Fail(m_line, kRuleComment,
           "comment inside " + OpenStatement() + ": comments stand on lines of their own, between statements");
    } else if (rest[0] != '!') {
      Fail(m_line, kRuleComment, "'//' comment: gadro's comments start with '!'");
    } else if (indent > 0) {
      Fail(m_line, kRuleComment,
           "comment indented by " + Blanks(indent) + ": a comment line starts with '!' in the first column");
    } else if (!m_seenStatement) {
      m_sink.LeadingComment({m_line, rest.substr(1)});
    }
  }

  void TakeStatementText(std::string_view text, std::size_t indent) {
    const std::size_t wordEnd = WordEnd(text, 0);
    const std::string upper = Upper(text.substr(0, wordEnd == 0 ? 1 : wordEnd));
    const std::string_view first = upper;
    const bool field = first == "TDI" || first == "TDO" || first == "MASK" || first == "SMASK";
    if (m_open && indent == 0 && !field) {
      Fail(m_current.line, kRuleStatementLine,
           OpenStatement() + " has no ';' before the statement of line " + std::to_string(m_line) +
               ": every statement ends with ';' on its own lines");
      CloseStatement();
    } else if (m_open && indent == 0) {
      Fail(m_line, kRuleStatementLine,
           "continuation of " + OpenStatement() + " in the first column: a continuation line is indented");
    } else if (m_open && first != "TDO" && first != "MASK") {
      Fail(m_line, kRuleStatementLine,
           "continuation of " + OpenStatement() + " starts with " + Shown(first) +
               ": a statement continues only with its TDO or MASK field; its command, length and TDI stand on its "
               "first line");
    } else if (!m_open && indent > 0) {
      Fail(m_line, kRuleStatementLine,
           "statement indented by " + Blanks(indent) + ": a statement starts in the first column");
    }
    Tokenize(text, 0, Previous::kLineStart);
  }

  // The words of one line's statement text from at on.
  void Tokenize(std::string_view text, std::size_t at, Previous previous) {
    while (!m_read.stopped) {
      const std::size_t blankStart = at;
      while (at < text.size() && text[at] == ' ') ++at;
      const std::size_t blanks = at - blankStart;
      if (at == text.size()) {
        if (blanks > 0) Fail(m_line, kRuleBlank, "blank at the end of the line, after " + Shown(m_previousText));
        return;
      }
      const char c = text[at];
      if (c == ';') {
        if (blanks > 0)
          Fail(m_line, kRuleBlank,
               Blanks(blanks) + " before ';', after " + Shown(m_previousText) + ": ';' follows the last word");
        if (m_open) {
          CloseStatement();
        } else {
          Fail(m_line, kRuleSyntax, "';' without a statement before it");
        }
        m_previousText = ";";
        const std::size_t next = text.find_first_not_of(' ', ++at);
        if (next != std::string_view::npos) {
          Fail(m_line, kRuleStatementLine,
               "a second statement \"" + Shown(text.substr(next)) + "\" after ';': one statement per line");
          at = next;
          previous = Previous::kLineStart;
          continue;
        }
        if (at < text.size()) Fail(m_line, kRuleBlank, "blank at the end of the line, after ';'");
        return;
      }
      if (c == ')') {
        Fail(m_line, kRuleSyntax, "')' without '('");
        ++at;
        continue;
      }
      if (!m_open) {
        m_current.words.clear();
        m_current.line = m_line;
        m_statementText = 0;
        m_open = true;
        m_seenStatement = true;
      }
      if (c == '(') {
        if (previous == Previous::kWord && blanks != 1) {
          Fail(m_line, kRuleBlank,
               (blanks == 0 ? "no blank" : Blanks(blanks)) + std::string(" between ") + Shown(m_previousText) +
                   " and its value: gadro writes one blank before '(', as in TDI (00)");
        }
        m_valueField = m_previousText;  // held by TakeValueText when the value runs past its line
        m_valueRaw.clear();
        m_valueLine = m_line;
        m_valueOpen = true;
        at = TakeValueText(text, at + 1);
        if (m_valueOpen) return;  // continues on the next line, or the file is cut short
        previous = Previous::kValue;
        continue;
      }
      const std::size_t end = WordEnd(text, at);
      const std::string_view word = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
      if (previous != Previous::kLineStart && blanks != 1) {
        Fail(m_line, kRuleBlank,
             (blanks == 0 ? "no blank" : Blanks(blanks)) + std::string(" between ") + Shown(m_previousText) + " and " +
                 Shown(word) + ": one blank separates words");
      }
      if (HasLowerCase(word)) {
        Fail(m_line, kRuleCase,
             "'" + Shown(word) + "': commands, keywords, states and numbers are written in upper case");
      }
      if (!AddWord(word, m_line, false)) return;
      m_previousText = word;
      previous = Previous::kWord;
      at += word.size();
    }
  }

  // The characters of an open value from at to its ')'; returns the position after the ')', or
  // the end of the line when the value runs on.
  std::size_t TakeValueText(std::string_view text, std::size_t at) {
    const std::size_t close = text.find(')', at);
    const std::string_view piece = text.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
    if (!WithinStatementBound(m_valueRaw.size() + piece.size())) return text.size();
    m_valueRaw += piece;
    if (close == std::string_view::npos) {
      if (m_valueField.data() != m_valueFieldHeld.data()) {
        m_valueFieldHeld.assign(m_valueField);
        m_valueField = m_valueFieldHeld;
      }
      return text.size();
    }
    m_valueOpen = false;
    if (m_valueRaw.find(' ') != std::string::npos) {
      Fail(m_valueLine, kRuleBlank,
           "blank inside the value of " + Shown(m_valueField) + ": a value is written without blanks");
    }
    if (HasLowerCase(m_valueRaw)) {
      Fail(m_valueLine, kRuleCase,
           "value (" + Shown(m_valueRaw) + ") of " + Shown(m_valueField) +
               ": hexadecimal digits are written in upper case");
    }
    m_valueText.assign(1, '(');
    for (char c : m_valueRaw) {
      if (c != ' ') m_valueText += c;
    }
    m_valueText += ')';
    m_previousText = m_valueText;
    if (!AddWord(m_valueText, m_valueLine, true)) return text.size();
    return close + 1;
  }

  void ContinueValue(std::string_view line) {
    const std::size_t at = TakeValueText(line, 0);
    if (!m_valueOpen && m_open) Tokenize(line, at, Previous::kValue);
  }

  // False, and the reading ends, when the open statement would hold more than its bound.
  bool WithinStatementBound(std::size_t more) {
    if (m_statementText + more <= kMaxStatementText) return true;
    Fail(m_current.line, kRuleStatementLine,
         OpenStatement() + " runs past " + std::to_string(kMaxStatementText) +
             " characters: it is not read, nor anything after it");
    StopReading();
    return false;
  }

  // Adds the word in upper case.
  bool AddWord(std::string_view text, int line, bool value) {
    if (!WithinStatementBound(text.size())) return false;
    m_statementText += text.size();
    Word& word = m_current.words.emplace_back();
    word.text.assign(text);
    for (char& c : word.text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    word.line = line;
    word.value = value;
    return true;
  }

  void CloseStatement() {
    m_open = false;
    m_read.anyStatement = true;
    m_sink.TakeStatement(m_current);
    m_current.words.clear();
  }

  Problems& m_problems;
  StatementSink& m_sink;
  ReadEnd m_read;
  std::string m_partial;       // the start of a line whose line feed is still to come
  std::size_t m_overlong = 0;  // the characters so far of a line too long to be held
  int m_line = 0;
  bool m_seenStatement = false;
  bool m_open = false;
  Statement m_current;
  std::size_t m_statementText = 0;  // the characters of the open statement's words and value
  // The last word, value or ';' read, as written: in the line being read, or m_valueText.
  std::string_view m_previousText;
  std::string m_previousHeld;  // m_previousText once its line has gone
  std::string m_valueText;  // the last value read, "(" and its characters without blanks and ")"
  bool m_valueOpen = false;         // a value's ')' is still to come
  std::string_view m_valueField;  // the field of the open value: in the line being read, or m_valueFieldHeld
  std::string m_valueFieldHeld;
  std::string m_valueRaw;
  int m_valueLine = 0;
};

Reader::Reader(Problems& problems, StatementSink& sink) : m_lines(std::make_unique<LineReader>(problems, sink)) {}
Reader::~Reader() = default;

void Reader::Feed(std::string_view piece) { m_lines->Feed(piece); }
void Reader::Stop(const std::string& message) { m_lines->Stop(message); }
ReadEnd Reader::Finish() { return m_lines->Finish(); }

ReadEnd ReadSvfFile(const std::filesystem::path& path, Problems& problems, StatementSink& sink) {
  LineReader reader(problems, sink);
  host_file::InputFile file;
  std::string reason;
  switch (file.Open(path.string(), kMaxFileBytes, reason)) {
    case host_file::ReadStatus::kRead: break;
    case host_file::ReadStatus::kCannotOpen: reader.Stop("cannot read the file (" + reason + ")"); return reader.Finish();
    case host_file::ReadStatus::kRefused: reader.Stop("the file " + reason); return reader.Finish();
  }
  std::vector<char> piece(kPieceBytes);
  while (!reader.Stopped()) {
    const long got = file.Read(piece.data(), piece.size(), reason);
    if (got < 0) reader.Stop("the file " + reason);
    if (got <= 0) break;
    reader.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
  }
  return reader.Finish();
}

}  // namespace gadrotool::svf
