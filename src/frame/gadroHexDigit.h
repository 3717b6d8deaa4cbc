#pragma once
// Hexadecimal digits, both ways. Every hexadecimal text the library writes (STAPL values, SVF
// statements, key and checksum texts) takes its digits from here, in upper case.
#include <cstdint>

// The value of one hexadecimal digit of a key, user code or register text; any other character
// counts 0, as the texts the host hands in are not validated.
inline unsigned gadroHexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return 0;
}

// The upper-case digit of the low four bits of value.
inline char gadroHexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0x0F]; }

// value as exactly digits characters at out, most significant first; higher bits are dropped.
inline void gadroWriteHex(char* out, uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = gadroHexDigit(static_cast<unsigned>(value));
    value >>= 4;
  }
}
