// Boolean arrays packed 64 bits to a word, bit i in word i / 64 at position i % 64.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace stapl {

class BitVector {
public:
    BitVector() = default;
    explicit BitVector(std::uint32_t length) : length_(length), words_((length + 63) / 64, 0) {}

    std::uint32_t size() const { return length_; }
    bool Get(std::uint32_t i) const { return (words_[i >> 6] >> (i & 63)) & 1; }
    void Set(std::uint32_t i, bool value)
    {
        const std::uint64_t mask = std::uint64_t{1} << (i & 63);
        if (value)
            words_[i >> 6] |= mask;
        else
            words_[i >> 6] &= ~mask;
    }
    void Resize(std::uint32_t length)
    {
        length_ = length;
        words_.assign((length + 63) / 64, 0);
    }
    void Clear() { std::fill(words_.begin(), words_.end(), 0); }
    const std::uint64_t* Words() const { return words_.data(); }
    std::uint64_t* Words() { return words_.data(); }

private:
    std::uint32_t length_ = 0;
    std::vector<std::uint64_t> words_;
};

// Up to 64 bits (count, 1 to 64) of source from bit position at, the bits above them 0.
inline std::uint64_t ReadBits64(const std::uint64_t* source, std::uint64_t at, std::uint32_t count)
{
    const std::uint64_t word = at >> 6;
    const std::uint32_t shift = static_cast<std::uint32_t>(at & 63);
    std::uint64_t value = source[word] >> shift;
    if (shift != 0 && shift + count > 64)
        value |= source[word + 1] << (64 - shift);
    return count == 64 ? value : value & ((std::uint64_t{1} << count) - 1);
}

// The low count bits (1 to 64) of value into target from bit position at; the other bits stay.
inline void WriteBits64(std::uint64_t* target, std::uint64_t at, std::uint64_t value, std::uint32_t count)
{
    const std::uint64_t word = at >> 6;
    const std::uint32_t shift = static_cast<std::uint32_t>(at & 63);
    const std::uint64_t mask = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    target[word] = (target[word] & ~(mask << shift)) | ((value & mask) << shift);
    if (shift != 0 && shift + count > 64) {
        const std::uint32_t high = shift + count - 64;
        const std::uint64_t highMask = (std::uint64_t{1} << high) - 1;
        target[word + 1] = (target[word + 1] & ~highMask) | ((value >> (64 - shift)) & highMask);
    }
}

// Copies count bits from source (starting at bit from) to target (starting at bit to), a word at a
// time; the ranges may not overlap.
void CopyBits(const std::uint64_t* source, std::uint64_t from, std::uint64_t* target, std::uint64_t to,
              std::uint64_t count);

}  // namespace stapl
