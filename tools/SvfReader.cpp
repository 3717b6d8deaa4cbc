#include "SvfReader.h"

#include <cctype>
#include <cstdio>

#include "TextRules.h"

namespace gadrotool::svf {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool HasLowerCase(const std::string& text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

// A value or a piece of text short enough for a message.
std::string Shown(const std::string& text) { return text.size() > 24 ? text.substr(0, 24) + "..." : text; }

std::string Blanks(std::size_t count) { return count == 1 ? "1 blank" : std::to_string(count) + " blanks"; }

// Where a comment starts on a line: '!' or "//"; npos without one.
std::size_t CommentStart(const std::string& text) {
  const std::size_t bang = text.find('!');
  const std::size_t slashes = text.find("//");
  return bang < slashes ? bang : slashes;
}

class LineReader {
 public:
  LineReader(const std::string& fileName, std::vector<stapl::Diagnostic>& problems)
      : m_file(fileName), m_problems(problems) {}

  ReadText Read(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      std::string line;
      if (end == std::string::npos) {
        line = text.substr(start);
        m_read.endsWithLineFeed = false;
        start = text.size();
      } else {
        line = text.substr(start, end - start);
        start = end + 1;
      }
      ++m_line;
      TakeLine(line, start >= text.size());
    }
    m_read.lineCount = m_line;
    if (m_open) {
      m_read.cutShort = true;
      Fail(m_current.line, kRuleSyntax,
           "the file ends inside the " + Command() + " statement: no ';' (the file is cut short)");
    }
    return std::move(m_read);
  }

 private:
  enum class Previous { kLineStart, kWord, kValue };

  void Fail(int line, const char* rule, const std::string& message) {
    m_problems.push_back({m_file, line, rule, gadrojob::EscapedText(message)});
  }

  std::string Command() const { return m_current.words.empty() ? std::string("empty") : m_current.words.front().text; }
  std::string OpenStatement() const {
    return "the " + Command() + " statement of line " + std::to_string(m_current.line);
  }

  // The first character that is no printable ASCII; a line ending in a carriage return loses it
  // here, so that the rest of its layout is judged on its own.
  void CheckCharacters(std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      const std::string column = " at column " + std::to_string(i + 1);
      if (c == '\t') {
        Fail(m_line, kRuleCharacters, "tab" + column + ": gadro's files separate words with blanks only");
      } else if (c == '\r') {
        Fail(m_line, kRuleCharacters, "carriage return" + column + ": lines end with a line feed alone");
      } else if (c < 0x20 || c > 0x7E) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", c);
        Fail(m_line, kRuleCharacters, std::string("byte ") + hex + column + ": SVF files hold printable ASCII only");
      } else {
        continue;
      }
      break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }

  void TakeLine(std::string line, bool lastLine) {
    CheckCharacters(line);
    if (line.size() > kMaxLineLength) {
      Fail(m_line, kRuleLineLength,
           "line of " + std::to_string(line.size()) + " characters: SVF lines hold at most " +
               std::to_string(kMaxLineLength));
    }
    if (m_valueOpen) {
      ContinueValue(line, lastLine);
      return;
    }
    if (line.empty()) {
      if (m_open)
        Fail(m_line, kRuleStatementLine,
             "empty line inside " + OpenStatement() + ": a statement's lines follow one another");
      return;
    }
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
      Fail(m_line, kRuleBlank, "a line of " + Blanks(line.size()) + " only: an empty line holds no blank");
      return;
    }
    const std::string rest = line.substr(indent);
    if (rest[0] == '!' || rest.compare(0, 2, "//") == 0) {
      TakeCommentLine(rest, indent);
      return;
    }
    std::string statementText = rest;
    const std::size_t comment = CommentStart(rest);
    if (comment != std::string::npos) {
      Fail(
          m_line, kRuleComment,
          "comment \"" + Shown(rest.substr(comment)) + "\" after statement text: comments stand on lines of their own");
      statementText = rest.substr(0, comment);
      statementText.erase(statementText.find_last_not_of(' ') + 1);
    }
    TakeStatementText(statementText, indent, lastLine);
  }

  void TakeCommentLine(const std::string& rest, std::size_t indent) {
    if (m_open) {
      Fail(m_line, kRuleComment,
           "comment inside " + OpenStatement() + ": comments stand on lines of their own, between statements");
    } else if (rest[0] != '!') {
      Fail(m_line, kRuleComment, "'//' comment: gadro's comments start with '!'");
    } else if (indent > 0) {
      Fail(m_line, kRuleComment,
           "comment indented by " + Blanks(indent) + ": a comment line starts with '!' in the first column");
    } else if (!m_seenStatement) {
      m_read.leadingComments.push_back({m_line, rest.substr(1)});
    }
  }

  void TakeStatementText(const std::string& text, std::size_t indent, bool lastLine) {
    const std::size_t wordEnd = text.find_first_of(" ();");
    const std::string first = Upper(text.substr(0, wordEnd == 0 ? 1 : wordEnd));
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
    Tokenize(text, 0, Previous::kLineStart, lastLine);
  }

  // The words of one line's statement text from at on.
  void Tokenize(const std::string& text, std::size_t at, Previous previous, bool lastLine) {
    while (true) {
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
        if (next != std::string::npos) {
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
        m_current = Statement{};
        m_current.line = m_line;
        m_open = true;
        m_seenStatement = true;
      }
      if (c == '(') {
        if (previous == Previous::kWord && blanks != 1) {
          Fail(m_line, kRuleBlank,
               (blanks == 0 ? "no blank" : Blanks(blanks)) + std::string(" between ") + Shown(m_previousText) +
                   " and its value: gadro writes one blank before '(', as in TDI (00)");
        }
        m_valueField = m_previousText;
        m_valueRaw.clear();
        m_valueLine = m_line;
        m_valueOpen = true;
        at = TakeValueText(text, at + 1, lastLine);
        if (m_valueOpen) return;  // continues on the next line, or the file is cut short
        previous = Previous::kValue;
        continue;
      }
      const std::size_t end = text.find_first_of(" ();", at);
      const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (previous != Previous::kLineStart && blanks != 1) {
        Fail(m_line, kRuleBlank,
             (blanks == 0 ? "no blank" : Blanks(blanks)) + std::string(" between ") + Shown(m_previousText) + " and " +
                 Shown(word) + ": one blank separates words");
      }
      if (HasLowerCase(word)) {
        Fail(m_line, kRuleCase,
             "'" + Shown(word) + "': commands, keywords, states and numbers are written in upper case");
      }
      m_current.words.push_back({Upper(word), m_line, false});
      m_previousText = word;
      previous = Previous::kWord;
      at += word.size();
    }
  }

  // The characters of an open value from at to its ')'; returns the position after the ')', or
  // the end of the line when the value runs on.
  std::size_t TakeValueText(const std::string& text, std::size_t at, bool lastLine) {
    const std::size_t close = text.find(')', at);
    m_valueRaw += text.substr(at, close == std::string::npos ? std::string::npos : close - at);
    if (close == std::string::npos) {
      if (lastLine) {
        m_read.cutShort = true;
        m_open = false;
        m_valueOpen = false;
        Fail(m_valueLine, kRuleSyntax, "the file ends inside a value opened with '(' (the file is cut short)");
      } else if (m_valueLine == m_line) {
        Fail(m_line, kRuleStatementLine,
             "the value of " + Shown(m_valueField) + " does not close on its line: a value stands whole on one line");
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
    std::string digits;
    for (char c : m_valueRaw) {
      if (c != ' ') digits += c;
    }
    m_current.words.push_back({"(" + Upper(digits) + ")", m_valueLine, true});
    m_previousText = "(" + digits + ")";
    return close + 1;
  }

  void ContinueValue(const std::string& line, bool lastLine) {
    const std::size_t at = TakeValueText(line, 0, lastLine);
    if (!m_valueOpen && m_open) Tokenize(line, at, Previous::kValue, lastLine);
  }

  void CloseStatement() {
    m_read.statements.push_back(std::move(m_current));
    m_current = Statement{};
    m_open = false;
  }

  std::string m_file;
  std::vector<stapl::Diagnostic>& m_problems;
  ReadText m_read;
  int m_line = 0;
  bool m_seenStatement = false;
  bool m_open = false;
  Statement m_current;
  std::string m_previousText;  // the last word, value or ';' read, as written
  bool m_valueOpen = false;    // a value's ')' is still to come
  std::string m_valueField;
  std::string m_valueRaw;
  int m_valueLine = 0;
};

}  // namespace

ReadText ReadSvfText(const std::string& text, const std::string& fileName, std::vector<stapl::Diagnostic>& problems) {
  return LineReader(fileName, problems).Read(text);
}

}  // namespace gadrotool::svf
