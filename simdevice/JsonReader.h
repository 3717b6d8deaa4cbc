#pragma once
// A small JSON reader for the simulated device's state files (read back to start a device where an
// earlier session left it) and the documents the tests read: objects, arrays, strings with the
// common escapes, numbers, true, false and null. Numbers are kept as their text so that large
// integers lose nothing.
#include <cstddef>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace json {

struct Value {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a string's characters, or a number's text
  std::vector<Value> items;
  std::map<std::string, Value> members;

  bool IsNull() const { return kind == Kind::Null; }
  // The member named key; a null value when this is no object or has no such member.
  const Value& operator[](const std::string& key) const {
    static const Value absent;
    const auto found = members.find(key);
    return (kind == Kind::Object && found != members.end()) ? found->second : absent;
  }
  long long AsInteger() const { return kind == Kind::Number ? std::strtoll(text.c_str(), nullptr, 10) : 0; }
};

class Reader {
 public:
  explicit Reader(const std::string& text) : m_text(text) {}

  // Parses the whole text; false (with error() telling where) when it is not one JSON value.
  bool Parse(Value& out) {
    if (!ParseValue(out, 0)) return false;
    SkipBlanks();
    return m_pos == m_text.size() || Fail("text after the value");
  }
  const std::string& error() const { return m_error; }

 private:
  bool Fail(const std::string& what) {
    if (m_error.empty()) m_error = what + " at offset " + std::to_string(m_pos);
    return false;
  }
  void SkipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r' ||
                                     m_text[m_pos] == '\t'))
      ++m_pos;
  }
  bool Literal(const char* word) {
    const std::string w(word);
    if (m_text.compare(m_pos, w.size(), w) != 0) return Fail("unknown word");
    m_pos += w.size();
    return true;
  }
  bool ParseString(std::string& out) {
    if (m_pos >= m_text.size() || m_text[m_pos] != '"') return Fail("expected a string");
    ++m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != '"') {
      char c = m_text[m_pos++];
      if (c == '\\') {
        if (m_pos >= m_text.size()) return Fail("unfinished escape");
        const char e = m_text[m_pos++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case 'r': c = '\r'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'u': {
            if (m_pos + 4 > m_text.size()) return Fail("short \\u escape");
            const long code = std::strtol(m_text.substr(m_pos, 4).c_str(), nullptr, 16);
            m_pos += 4;
            c = code < 0x80 ? static_cast<char>(code) : '?';  // the state holds ASCII only
            break;
          }
          default: c = e;
        }
      }
      out += c;
    }
    if (m_pos >= m_text.size()) return Fail("unterminated string");
    ++m_pos;
    return true;
  }
  bool ParseValue(Value& out, int depth) {
    if (depth > 64) return Fail("nesting too deep");
    SkipBlanks();
    if (m_pos >= m_text.size()) return Fail("unexpected end");
    const char c = m_text[m_pos];
    if (c == '{') {
      out.kind = Value::Kind::Object;
      ++m_pos;
      SkipBlanks();
      if (m_pos < m_text.size() && m_text[m_pos] == '}') return ++m_pos, true;
      for (;;) {
        SkipBlanks();
        std::string key;
        if (!ParseString(key)) return false;
        SkipBlanks();
        if (m_pos >= m_text.size() || m_text[m_pos] != ':') return Fail("expected ':'");
        ++m_pos;
        if (!ParseValue(out.members[key], depth + 1)) return false;
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == ',') { ++m_pos; continue; }
        if (m_pos < m_text.size() && m_text[m_pos] == '}') return ++m_pos, true;
        return Fail("expected ',' or '}'");
      }
    }
    if (c == '[') {
      out.kind = Value::Kind::Array;
      ++m_pos;
      SkipBlanks();
      if (m_pos < m_text.size() && m_text[m_pos] == ']') return ++m_pos, true;
      for (;;) {
        out.items.emplace_back();
        if (!ParseValue(out.items.back(), depth + 1)) return false;
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == ',') { ++m_pos; continue; }
        if (m_pos < m_text.size() && m_text[m_pos] == ']') return ++m_pos, true;
        return Fail("expected ',' or ']'");
      }
    }
    if (c == '"') {
      out.kind = Value::Kind::String;
      return ParseString(out.text);
    }
    if (c == 't' || c == 'f') {
      out.kind = Value::Kind::Bool;
      out.boolean = c == 't';
      return Literal(c == 't' ? "true" : "false");
    }
    if (c == 'n') return Literal("null");
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && std::string("+-0123456789.eE").find(m_text[m_pos]) != std::string::npos) ++m_pos;
    if (m_pos == start) return Fail("unexpected character");
    out.kind = Value::Kind::Number;
    out.text = m_text.substr(start, m_pos - start);
    return true;
  }

  const std::string& m_text;
  std::size_t m_pos = 0;
  std::string m_error;
};

}  // namespace json
