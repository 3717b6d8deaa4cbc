// Bit strings packed as the cables send them: bit i in bit i % 8 of byte i / 8.
#pragma once

#include <cstdint>

namespace cable {

// Copies count bits of source from bit from to target from bit to; the other bits of target stay.
void CopyByteBits(const std::uint8_t* source, std::uint64_t from, std::uint8_t* target, std::uint64_t to,
                  std::uint64_t count);

inline bool ByteBit(const std::uint8_t* bytes, std::uint64_t i)
{
    return ((bytes[i / 8] >> (i % 8)) & 1U) != 0;
}

inline void SetByteBit(std::uint8_t* bytes, std::uint64_t i, bool value)
{
    const auto mask = static_cast<std::uint8_t>(1U << (i % 8));
    bytes[i / 8] = static_cast<std::uint8_t>(value ? bytes[i / 8] | mask : bytes[i / 8] & ~mask);
}

}  // namespace cable
