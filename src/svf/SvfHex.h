#pragma once
// Fixed-width hexadecimal text of the SVF writer's statement fields.
#include <cstdint>
#include <string>

// value as exactly digits uppercase hexadecimal characters, most significant first.
std::string svfHex(uint32_t value, int digits);
