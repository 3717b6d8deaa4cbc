#pragma once
// Configuration lookups of the library: every read passes the calling source file and line.
#include <string>

#include "host/DefConfig.h"
#include "host/ZelvoText.h"

#define gadroDefGet(name) DefGetFL((name), __FILE__, __LINE__)
#define gadroDefGetStr(name, buffer, size) DefGetStrFL((name), (buffer), (size), __FILE__, __LINE__)
#define gadroDefGetString(name, value) DefGetStringFL((name), (value), __FILE__, __LINE__)
// True when the variable is defined and compares equal to the text.
#define gadroDefEquals(name, text) gadroDefTextEquals(DefGetFL((name), __FILE__, __LINE__), (text))

inline bool gadroDefTextEquals(const char* value, const char* text) {
  return value != nullptr && ZelvoCmp(value, text) == 0;
}
