#pragma once
// The header of a STAPL program: its values, the single-device header and chain store share.
#include <cstdint>
#include <string>

class gadroBitBuffer;

// "%4d/%02d/%02d" of today; SOURCE_DATE_EPOCH (seconds, UTC) makes it reproducible.
std::string gadroTodayText();

// The design checksum of the array data: its remainder, last byte first and most significant bit
// first, divided by x^16 + x^12 + x^5 + 1; no initial value, no appended zero bits.
uint16_t gadroDesignChecksum(const gadroBitBuffer& arrayData);

// The 10 first characters of the design name (space-padded), 7 bits each, last character first, as
// hexadecimal ("ch7DesignName").
std::string gadroCh7DesignName(const std::string& designName);
