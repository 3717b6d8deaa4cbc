#include "TomlBounds.h"

namespace gadrojob {

namespace {

bool IsRunCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '+' || c == ':';
}

class Scanner {
 public:
  explicit Scanner(const std::string& text) : m_text(text) {}

  TomlBoundFault Run() {
    while (m_at < m_text.size() && m_fault.line == 0) Step();
    return m_fault;
  }

 private:
  // One character outside strings and comments, or a whole string or comment.
  void Step() {
    const char c = m_text[m_at];
    if (c == '\n') {
      EndRun();
      Advance(1);
    } else if (c == '#') {
      EndRun();
      while (m_at < m_text.size() && m_text[m_at] != '\n') Advance(1);
    } else if (c == '"' || c == '\'') {
      SkipString(c);
    } else if (c == '.') {
      // A dot joins the parts of a key, or sits in a number or a date, which has one.
      if (++m_dots >= kMaxTomlKeyParts) {
        Fail("a dotted key has at most " + std::to_string(kMaxTomlKeyParts) + " parts");
        return;
      }
      Advance(1);
    } else if (c == '[' || c == '{') {
      EndRun();
      if (++m_depth > kMaxTomlNesting) {
        Fail("arrays, inline tables and table headers nest at most " + std::to_string(kMaxTomlNesting) + " deep");
        return;
      }
      Advance(1);
    } else if (c == ']' || c == '}') {
      EndRun();
      if (m_depth > 0) --m_depth;
      Advance(1);
    } else {
      if (c != ' ' && c != '\t' && c != '\r' && !IsRunCharacter(c)) EndRun();
      Advance(1);
    }
  }

  void SkipString(char quote) {
    const bool multiline = m_text.compare(m_at, 3, std::string(3, quote)) == 0;
    Advance(multiline ? 3 : 1);
    while (m_at < m_text.size()) {
      const char c = m_text[m_at];
      if (quote == '"' && c == '\\') {
        Advance(m_at + 1 < m_text.size() ? 2 : 1);
      } else if (!multiline && c == '\n') {
        return;  // an unclosed string: the parser says so
      } else if (c == quote && (!multiline || m_text.compare(m_at, 3, std::string(3, quote)) == 0)) {
        Advance(multiline ? 3 : 1);
        return;
      } else {
        Advance(1);
      }
    }
  }

  void EndRun() { m_dots = 0; }

  void Advance(std::size_t count) {
    for (std::size_t i = 0; i < count && m_at < m_text.size(); ++i, ++m_at) {
      if (m_text[m_at] == '\n') {
        ++m_line;
        m_column = 1;
      } else {
        ++m_column;
      }
    }
  }

  void Fail(const std::string& what) { m_fault = {m_line, m_column, what}; }

  const std::string& m_text;
  std::size_t m_at = 0;
  std::size_t m_line = 1;
  std::size_t m_column = 1;
  std::size_t m_dots = 0;   // dots of the current run of key parts
  std::size_t m_depth = 0;  // open brackets and braces
  TomlBoundFault m_fault;
};

}  // namespace

TomlBoundFault FindTomlBoundFault(const std::string& text) { return Scanner(text).Run(); }

}  // namespace gadrojob
