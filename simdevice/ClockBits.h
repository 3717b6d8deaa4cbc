// The TMS, TDI and TDO levels of many clocks, packed 64 to a word: clock i in bit i % 64 of word
// i / 64.
#pragma once

#include <algorithm>
#include <cstdint>

namespace simdevice {

inline bool ClockBit(const std::uint64_t* words, std::uint64_t i)
{
    return ((words[i / 64] >> (i % 64)) & 1) != 0;
}

inline void SetClockBit(std::uint64_t* words, std::uint64_t i, bool value)
{
    const std::uint64_t bit = i % 64;
    words[i / 64] = (words[i / 64] & ~(std::uint64_t{1} << bit)) | (static_cast<std::uint64_t>(value) << bit);
}

// The first clock from i on (at most end) whose level is not level.
inline std::uint64_t EndOfRun(const std::uint64_t* words, std::uint64_t i, std::uint64_t end, bool level)
{
    while (i < end) {
        const std::uint64_t word = level ? ~words[i / 64] : words[i / 64];
        const std::uint64_t others = word >> (i % 64);
        if (others != 0)
            return std::min(end, i + static_cast<std::uint64_t>(__builtin_ctzll(others)));
        i = (i / 64 + 1) * 64;
    }
    return end;
}

// Clocks from to to set to value.
inline void SetClockBits(std::uint64_t* words, std::uint64_t from, std::uint64_t to, bool value)
{
    for (std::uint64_t i = from; i < to;) {
        const std::uint64_t bit = i % 64;
        const std::uint64_t n = std::min<std::uint64_t>(64 - bit, to - i);
        const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << bit;
        words[i / 64] = value ? words[i / 64] | mask : words[i / 64] & ~mask;
        i += n;
    }
}

}  // namespace simdevice
