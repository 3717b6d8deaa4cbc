#include "HostFileText.h"

#include <cstdio>
#include <sys/stat.h>

#include "host/SysPrint.h"

namespace host_text {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool SplitFields(const std::string& line, std::vector<std::string>& fields, std::string& reason,
                 std::vector<int>* columns, size_t from) {
  fields.clear();
  if (columns != nullptr) columns->clear();
  const auto column = [](size_t at) { return std::to_string(at + 1); };
  std::string field;
  bool inField = false;  // an empty quoted field ("") still counts as a field
  size_t i = from;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '\0') {
      reason = "NUL character at column " + column(i);
      return false;
    }
    if (!inField && !IsBlank(c) && c != '#' && columns != nullptr) columns->push_back(static_cast<int>(i) + 1);
    if (IsBlank(c)) {
      if (inField) fields.push_back(std::move(field));
      field.clear();
      inField = false;
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      const size_t quoteStart = i++;
      inField = true;
      bool closed = false;
      while (i < line.size()) {
        const char q = line[i];
        if (q == '"') {
          closed = true;
          ++i;
          break;
        }
        if (q == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          field += line[i + 1];
          i += 2;
        } else if (q == '\0') {
          reason = "NUL character at column " + column(i);
          return false;
        } else {
          field += q;
          ++i;
        }
      }
      if (!closed) {
        reason = "unterminated quote opened at column " + column(quoteStart);
        return false;
      }
    } else {
      field += c;
      inField = true;
      ++i;
    }
  }
  if (inField) fields.push_back(std::move(field));
  return true;
}

bool ParseNumber(const std::string& text, long long& value) {
  size_t i = 0;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  if (i >= text.size()) return false;
  unsigned long long result = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    if (result > (0x7FFFFFFFFFFFFFFFULL - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) return false;
    result = result * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  value = static_cast<long long>(result);
  return true;
}

std::string FormatFileError(const std::string& path, int line, const std::string& what) {
  return "ERROR: " + path + ":" + std::to_string(line) + ": " + what;
}

std::string FormatFileError(const std::string& path, int line, int column, const std::string& what) {
  return "ERROR: " + path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
}

int FirstColumn(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at < text.size() ? static_cast<int>(at) + 1 : 1;
}

std::string ShownCharacter(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  if (code >= 0x20 && code < 0x7F && c != '\'' && c != '\\') return std::string("'") + c + "'";
  switch (c) {
    case '\t': return "'\\t'";
    case '\r': return "'\\r'";
    case '\'': return "'\\''";
    case '\\': return "'\\\\'";
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "'\\x%02X'", code);
      return text;
    }
  }
}

void PrintFileError(const std::string& path, int line, const std::string& what) {
  SysPrintf("%s\n", FormatFileError(path, line, what).c_str());
}

std::string FileStamp(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::string();
  return std::to_string(static_cast<long long>(info.st_mtim.tv_sec)) + "." +
         std::to_string(static_cast<long long>(info.st_mtim.tv_nsec)) + ":" +
         std::to_string(static_cast<long long>(info.st_size));
}

}  // namespace host_text
