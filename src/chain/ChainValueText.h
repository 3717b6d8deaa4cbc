#pragma once
// The chain builder hands bit values in as text values, which the chain template writes as they
// are: the hexadecimal text a single-device program writes for the value, kept on one line.
#include <algorithm>
#include <string>

#include "data/gadroBitBuffer.h"
#include "output/HexString.h"

inline std::string cbeHexLine(const gadroBitBuffer& bits) {
  std::string text = HexString(bits.GetBytes(), static_cast<int>(bits.GetBitCount()), "").GetStr();
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}
