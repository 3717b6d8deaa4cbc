#include "Json.h"

#include <cmath>
#include <cstdio>

namespace gadrotool {

namespace {

// The length of the UTF-8 sequence at text[at], or 0 when the bytes there are not one.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned long point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(at + k) & 0x3F);
  }
  // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
  const unsigned long lowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < lowest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
  return length;
}

void WriteString(std::string& out, const std::string& text) {
  out += '"';
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = Utf8Length(text, at)) {
      out.append(text, at, length);
      at += length - 1;
    } else {
      out += "\\uFFFD";
    }
  }
  out += '"';
}

}  // namespace

Json Json::Decimal(double value, int decimals) {
  if (!std::isfinite(value)) return Json();
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  Json number;
  number.m_kind = Kind::Number;
  number.m_text = text;
  return number;
}

Json Json::Object() {
  Json value;
  value.m_kind = Kind::Object;
  return value;
}

Json Json::Array() {
  Json value;
  value.m_kind = Kind::Array;
  return value;
}

Json& Json::Set(const std::string& key, Json value) {
  m_members.emplace_back(key, std::move(value));
  return *this;
}

Json& Json::Push(Json value) {
  m_members.emplace_back(std::string(), std::move(value));
  return *this;
}

void Json::Write(std::string& out, int indent) const {
  switch (m_kind) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += m_bool ? "true" : "false"; return;
    case Kind::Number: out += m_text; return;
    case Kind::String: WriteString(out, m_text); return;
    case Kind::Array:
    case Kind::Object: break;
  }
  const bool object = m_kind == Kind::Object;
  if (m_members.empty()) {
    out += object ? "{}" : "[]";
    return;
  }
  out += object ? "{\n" : "[\n";
  const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
  for (std::size_t i = 0; i < m_members.size(); ++i) {
    out += inner;
    if (object) {
      WriteString(out, m_members[i].first);
      out += ": ";
    }
    m_members[i].second.Write(out, indent + 2);
    out += i + 1 < m_members.size() ? ",\n" : "\n";
  }
  out += std::string(static_cast<std::size_t>(indent), ' ');
  out += object ? '}' : ']';
}

std::string Json::Dump() const {
  std::string out;
  Write(out, 0);
  return out + "\n";
}

void PrintJson(const Json& document) {
  const std::string text = document.Dump();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace gadrotool
