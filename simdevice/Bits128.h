// A JTAG data register value of up to 128 bits: bit 0 is the first bit shifted in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace simdevice {

using Block = std::array<std::uint8_t, 16>;

struct Bits128 {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;

    static Bits128 FromWord(std::uint64_t value) { return Bits128{value, 0}; }

    bool Bit(unsigned index) const
    {
        if (index >= 128)
            return false;
        return index < 64 ? ((lo >> index) & 1U) != 0 : ((hi >> (index - 64)) & 1U) != 0;
    }
    void SetBit(unsigned index, bool value)
    {
        std::uint64_t& word = index < 64 ? lo : hi;
        const std::uint64_t mask = std::uint64_t{1} << (index % 64);
        word = value ? (word | mask) : (word & ~mask);
    }
    // Bits first..first+count-1 (count up to 64) as a number.
    std::uint64_t Field(unsigned first, unsigned count) const
    {
        std::uint64_t value = 0;
        for (unsigned i = 0; i < count; ++i)
            value |= static_cast<std::uint64_t>(Bit(first + i)) << i;
        return value;
    }
    bool operator==(const Bits128& other) const { return lo == other.lo && hi == other.hi; }
    bool operator!=(const Bits128& other) const { return !(*this == other); }

    // The register's 16 bytes, most significant first (B[0] = bits 127..120).
    Block ToBlock() const
    {
        Block block{};
        for (int k = 0; k < 8; ++k) {
            block[k] = static_cast<std::uint8_t>(hi >> (56 - 8 * k));
            block[8 + k] = static_cast<std::uint8_t>(lo >> (56 - 8 * k));
        }
        return block;
    }
    static Bits128 FromBlock(const Block& block)
    {
        Bits128 value;
        for (int k = 0; k < 8; ++k) {
            value.hi = (value.hi << 8) | block[k];
            value.lo = (value.lo << 8) | block[8 + k];
        }
        return value;
    }
};

// Uppercase hexadecimal text of the low `digits` x 4 bits, most significant digit first.
std::string HexDigits(const Bits128& value, unsigned digits);
std::string HexDigits(std::uint64_t value, unsigned digits);
std::string BlockHex(const Block& block);
// 32 hexadecimal digits (case-insensitive) into a block, B[0] from the first two digits.
bool ParseBlockHex(const std::string& text, Block& block);

}  // namespace simdevice
