#include "TextRules.h"

#include <cctype>
#include <cstdio>

namespace gadrojob {

bool MayHoldKeyText(const std::string& text) {
  int run = 0;
  for (char c : text) {
    run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run >= 8) return true;
  }
  return false;
}

std::string PrintableName(const std::string& name) {
  return MayHoldKeyText(name) ? std::string("(a name like a key text, not shown)") : name;
}

std::string UncarriableText(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"') continue;
    const std::string where = " at character " + std::to_string(i + 1);
    switch (c) {
      case '"': return "a double quote" + where;
      case '\n': return "a line feed" + where;
      case '\r': return "a carriage return" + where;
      case '\t': return "a tab" + where;
      default: {
        char code[32];
        std::snprintf(code, sizeof code, "the character code 0x%02X", c);
        return code + where;
      }
    }
  }
  return std::string();
}

std::string EscapedText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      shown += c;
      continue;
    }
    switch (c) {
      case '\\': shown += "\\\\"; break;
      case '\t': shown += "\\t"; break;
      case '\n': shown += "\\n"; break;
      case '\r': shown += "\\r"; break;
      default: {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", byte);
        shown += code;
      }
    }
  }
  return shown;
}

}  // namespace gadrojob
