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

// Copies count bits from source (starting at bit from) to target (starting at bit to), a word at a
// time; the ranges may not overlap.
void CopyBits(const std::uint64_t* source, std::uint64_t from, std::uint64_t* target, std::uint64_t to,
              std::uint64_t count);

}  // namespace stapl
