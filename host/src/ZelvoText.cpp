#include "host/ZelvoText.h"

#include <climits>
#include <cstring>

namespace {

bool IsWordSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int ArgsParse(char* text, int maxCount, int* count, char** words) {
  int found = 0;
  int leftOver = 0;
  if (text != nullptr) {
    char* cursor = text;
    for (;;) {
      while (IsWordSeparator(*cursor)) ++cursor;
      if (*cursor == '\0') break;
      if (found >= maxCount || words == nullptr) {
        leftOver = 1;
        break;
      }
      words[found++] = cursor;
      while (*cursor != '\0' && !IsWordSeparator(*cursor)) ++cursor;
      if (*cursor == '\0') break;
      *cursor++ = '\0';
    }
  }
  if (count != nullptr) *count = found;
  return leftOver;
}

int ZelvoCmp(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

int ZelvoNCmp(const char* a, const char* b, int count) {
  if (count <= 0) return 0;
  return std::strncmp(a ? a : "", b ? b : "", static_cast<size_t>(count));
}

int ZelvoAToI(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  // Accumulate as a negative number so that INT_MIN is reachable without overflow.
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 - (*text - '0');
    if (value < static_cast<long long>(INT_MIN)) return negative ? INT_MIN : INT_MAX;
  }
  if (negative) return static_cast<int>(value);
  return -value > INT_MAX ? INT_MAX : static_cast<int>(-value);
}

std::string ZelvoTrim(const std::string& text, const char* blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
