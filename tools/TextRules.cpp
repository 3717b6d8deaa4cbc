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

}  // namespace gadrojob
