#pragma once
// The hexadecimal text of a bit value as the output files write it: uppercase, most significant
// digit first.
#include <cstdint>
#include <string>
#include <vector>

class HexString {
 public:
  // The prefix and the value in 4 digits.
  HexString(uint16_t value, const std::string& prefix);
  // The prefix and the bitCount bits of bytes (bit i in byte i / 8), ceil(bitCount / 4) digits with
  // a line feed after every 76 digits that follow the first one or two.
  HexString(const std::vector<unsigned char>& bytes, int bitCount, const std::string& prefix);
  const std::string& GetStr() const;
  static char nibble(unsigned value);
  void byte(unsigned value);

 private:
  std::string m_str;
};
