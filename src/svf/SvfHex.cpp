#include "svf/SvfHex.h"

#include "frame/gadroHexDigit.h"

std::string svfHex(uint32_t value, int digits) {
  if (digits <= 0) return std::string();
  std::string text(static_cast<std::size_t>(digits), '0');
  gadroWriteHex(&text[0], value, digits);
  return text;
}
