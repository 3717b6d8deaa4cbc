#include "CompressedArray.h"

#include <algorithm>
#include <cstdint>

namespace stapl {

namespace {

int SixBitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    if (c == '_')
        return 62;
    if (c == '@')
        return 63;
    return -1;
}

class BitReader {
public:
    explicit BitReader(const std::vector<std::uint8_t>& values) : values_(values) {}

    bool Read(int count, std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i, ++position_) {
            if (position_ / 6 >= values_.size())
                return false;
            value |= static_cast<std::uint32_t>((values_[position_ / 6] >> (position_ % 6)) & 1) << i;
        }
        return true;
    }
    std::size_t Position() const { return position_; }

private:
    const std::vector<std::uint8_t>& values_;
    std::size_t position_ = 0;
};

int BitsFor(std::size_t value)
{
    int bits = 0;
    for (; value > 0; value >>= 1)
        ++bits;
    return bits;
}

constexpr int kMaxOffsetBits = 13;
constexpr std::size_t kLiteralBytes = 3;

}  // namespace

std::size_t MaxCompressedBytes(std::size_t digits)
{
    constexpr std::size_t kCountBits = 32;
    constexpr std::size_t kRepeatBits = 1 + kMaxOffsetBits + 8;
    constexpr std::size_t kRepeatBytes = 255;
    constexpr std::size_t kShortOffsets = std::size_t{1} << (kMaxOffsetBits - 1);  // bytes decoded before 13 bits
    const std::size_t bits = digits * 6;
    if (bits <= kCountBits)
        return 0;
    // Blocks that start before the offsets have 13 bits end at most one repeat past kShortOffsets.
    return kShortOffsets + kRepeatBytes + (bits - kCountBits) / kRepeatBits * kRepeatBytes;
}

bool DecodeCompressedArray(const std::string& digits, std::vector<unsigned char>& bytes, std::string& error,
                           std::size_t expectedBytes)
{
    bytes.clear();
    std::vector<std::uint8_t> values;
    values.reserve(digits.size());
    for (char c : digits) {
        const int v = SixBitValue(c);
        if (v < 0) {
            error = std::string("character '") + c + "' is not a compressed-data digit";
            return false;
        }
        values.push_back(static_cast<std::uint8_t>(v));
    }
    BitReader reader(values);
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!reader.Read(16, low) || !reader.Read(16, high)) {
        error = "too short to hold the byte count";
        return false;
    }
    const std::uint64_t count = low | (static_cast<std::uint64_t>(high) << 16);
    if (expectedBytes != kAnyByteCount && count != expectedBytes) {
        error = "byte count " + std::to_string(count) + ", not " + std::to_string(expectedBytes);
        return false;
    }
    if (count > MaxCompressedBytes(digits.size())) {
        error = "byte count " + std::to_string(count) + " beyond what the text can hold";
        return false;
    }
    bytes.reserve(count);
    while (bytes.size() < count) {
        std::uint32_t flag = 0;
        if (!reader.Read(1, flag)) {
            error = "text ends after " + std::to_string(bytes.size()) + " of " + std::to_string(count) + " bytes";
            return false;
        }
        if (flag == 0) {
            for (std::size_t i = 0; i < kLiteralBytes; ++i) {
                std::uint32_t byte = 0;
                const bool padding = bytes.size() >= count;
                if (!reader.Read(8, byte)) {
                    // A last literal block may stop at the byte count or fill its three bytes.
                    if (padding)
                        break;
                    error = "text ends inside a literal block at byte " + std::to_string(bytes.size());
                    return false;
                }
                if (!padding)
                    bytes.push_back(static_cast<unsigned char>(byte));
            }
            continue;
        }
        const int offsetBits = std::min(kMaxOffsetBits, std::max(1, BitsFor(bytes.size())));
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        if (!reader.Read(offsetBits, offset) || !reader.Read(8, length)) {
            error = "text ends inside a repeat block at byte " + std::to_string(bytes.size());
            return false;
        }
        if (offset == 0 || offset > bytes.size()) {
            error = "repeat offset " + std::to_string(offset) + " outside the " + std::to_string(bytes.size()) +
                    " bytes decoded";
            return false;
        }
        if (bytes.size() + length > count) {
            error = "repeat of " + std::to_string(length) + " bytes runs past the byte count " + std::to_string(count);
            return false;
        }
        for (std::uint32_t i = 0; i < length; ++i)
            bytes.push_back(bytes[bytes.size() - offset]);
    }
    // The last character may hold up to five padding bits, never a whole unused character.
    if (values.size() * 6 - reader.Position() >= 6) {
        error = "characters left after the " + std::to_string(count) + " bytes";
        return false;
    }
    return true;
}

}  // namespace stapl
