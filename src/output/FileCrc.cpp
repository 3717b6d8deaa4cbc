// The 16-bit CRC of ISO/IEC 13239 (polynomial x^16 + x^12 + x^5 + 1, bit-reversed), one table
// lookup per character.
#include "output/FileCrc.h"

#include <array>

namespace {

// Reflected table of the polynomial x^16 + x^12 + x^5 + 1 (0x8408), one entry per byte value.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    uint16_t reg = static_cast<uint16_t>(value);
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 1) ? static_cast<uint16_t>((reg >> 1) ^ 0x8408) : (reg >> 1);
    table[value] = reg;
  }
  return table;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

ccitt_crc::ccitt_crc() : m_register(0xFFFF) {}

void ccitt_crc::init_crc() { m_register = 0xFFFF; }

void ccitt_crc::compute_crc(unsigned char byte) { compute_crc(reinterpret_cast<const char*>(&byte), 1); }

void ccitt_crc::compute_crc(const char* text, std::size_t length) {
  uint16_t reg = m_register;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // Carriage returns are left out so that the value does not depend on the line-end convention.
    if (byte == '\r') continue;
    reg = static_cast<uint16_t>((reg >> 8) ^ kCrcTable[(reg ^ byte) & 0xFF]);
  }
  m_register = reg;
}

uint16_t ccitt_crc::crc_value() const { return static_cast<uint16_t>(m_register ^ 0xFFFF); }
