#include "output/HexString.h"

#include <algorithm>

#include "frame/gadroHexDigit.h"

HexString::HexString(uint16_t value, const std::string& prefix) : m_str(prefix) {
  m_str.reserve(prefix.size() + 4);
  byte(value >> 8);
  byte(value & 0xFF);
}

HexString::HexString(const std::vector<unsigned char>& bytes, int bitCount, const std::string& prefix)
    : m_str(prefix) {
  if (bitCount <= 0) return;
  // Only the bytes the bit count covers; a shorter vector is read as far as it goes.
  const std::size_t wanted = (static_cast<std::size_t>(bitCount) + 7) / 8;
  const std::size_t count = std::min(wanted, bytes.size());
  if (count == 0) return;
  const std::size_t digits = 2 * count;
  m_str.reserve(prefix.size() + digits + digits / 76 + 1);

  const unsigned last = bytes[count - 1];
  const int partial = bitCount % 8;
  if (count == wanted && partial >= 1 && partial <= 4) {
    m_str.push_back(nibble(last & 0x0F));
  } else {
    byte(last);
  }
  std::size_t written = 0;
  for (std::size_t i = count - 1; i-- > 0;) {
    byte(bytes[i]);
    if (++written % 38 == 0) m_str.push_back('\n');
  }
}

const std::string& HexString::GetStr() const { return m_str; }

char HexString::nibble(unsigned value) { return gadroHexDigit(value); }

void HexString::byte(unsigned value) {
  m_str.push_back(gadroHexDigit(value >> 4));
  m_str.push_back(gadroHexDigit(value));
}
