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

// The bit stream of the characters, read straight from them (they are checked first).
class BitReader {
public:
    explicit BitReader(const std::string& digits) : digits_(digits) {}

    // count (at most 32) bits, the first read the lowest.
    bool Read(int count, std::uint32_t& value)
    {
        while (held_ < count) {
            if (next_ >= digits_.size())
                return false;
            bits_ |= static_cast<std::uint64_t>(SixBitValue(digits_[next_++])) << held_;
            held_ += 6;
        }
        value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1));
        bits_ >>= count;
        held_ -= count;
        position_ += static_cast<std::size_t>(count);
        return true;
    }
    std::size_t Position() const { return position_; }

private:
    const std::string& digits_;
    std::size_t next_ = 0;      // the next character to take
    std::uint64_t bits_ = 0;    // bits taken and not yet read, the next lowest
    int held_ = 0;
    std::size_t position_ = 0;  // bits read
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
    const bool sound = DecodeCompressedArray(
        digits,
        [&bytes](std::size_t count) {
            bytes.resize(count);
            return bytes.data();
        },
        error, expectedBytes);
    if (!sound)
        bytes.clear();
    return sound;
}

bool DecodeCompressedArray(const std::string& digits, const std::function<unsigned char*(std::size_t)>& room,
                           std::string& error, std::size_t expectedBytes)
{
    for (char c : digits) {
        if (SixBitValue(c) < 0) {
            error = std::string("character '") + c + "' is not a compressed-data digit";
            return false;
        }
    }
    BitReader reader(digits);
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
    unsigned char* const bytes = room(static_cast<std::size_t>(count));
    std::size_t size = 0;  // bytes decoded
    while (size < count) {
        std::uint32_t flag = 0;
        if (!reader.Read(1, flag)) {
            error = "text ends after " + std::to_string(size) + " of " + std::to_string(count) + " bytes";
            return false;
        }
        if (flag == 0) {
            for (std::size_t i = 0; i < kLiteralBytes; ++i) {
                std::uint32_t byte = 0;
                const bool padding = size >= count;
                if (!reader.Read(8, byte)) {
                    // A last literal block may stop at the byte count or fill its three bytes.
                    if (padding)
                        break;
                    error = "text ends inside a literal block at byte " + std::to_string(size);
                    return false;
                }
                if (!padding)
                    bytes[size++] = static_cast<unsigned char>(byte);
            }
            continue;
        }
        const int offsetBits = std::min(kMaxOffsetBits, std::max(1, BitsFor(size)));
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        if (!reader.Read(offsetBits, offset) || !reader.Read(8, length)) {
            error = "text ends inside a repeat block at byte " + std::to_string(size);
            return false;
        }
        if (offset == 0 || offset > size) {
            error = "repeat offset " + std::to_string(offset) + " outside the " + std::to_string(size) +
                    " bytes decoded";
            return false;
        }
        if (size + length > count) {
            error = "repeat of " + std::to_string(length) + " bytes runs past the byte count " + std::to_string(count);
            return false;
        }
        // Byte by byte: a repeat may reach into the bytes it writes.
        for (std::uint32_t i = 0; i < length; ++i, ++size)
            bytes[size] = bytes[size - offset];
    }
    // The last character may hold up to five padding bits, never a whole unused character.
    if (digits.size() * 6 - reader.Position() >= 6) {
        error = "characters left after the " + std::to_string(count) + " bytes";
        return false;
    }
    return true;
}

}  // namespace stapl
