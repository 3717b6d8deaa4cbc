#include "BitVector.h"

namespace stapl {

namespace {

// Up to 64 bits of source from bit position "at".
inline std::uint64_t Read64(const std::uint64_t* source, std::uint64_t at, std::uint32_t count)
{
    const std::uint64_t word = at >> 6;
    const std::uint32_t shift = static_cast<std::uint32_t>(at & 63);
    std::uint64_t value = source[word] >> shift;
    if (shift != 0 && shift + count > 64)
        value |= source[word + 1] << (64 - shift);
    return count == 64 ? value : value & ((std::uint64_t{1} << count) - 1);
}

inline void Write(std::uint64_t* target, std::uint64_t at, std::uint64_t value, std::uint32_t count)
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

}  // namespace

void CopyBits(const std::uint64_t* source, std::uint64_t from, std::uint64_t* target, std::uint64_t to,
              std::uint64_t count)
{
    while (count > 0) {
        const std::uint32_t chunk = count < 64 ? static_cast<std::uint32_t>(count) : 64;
        Write(target, to, Read64(source, from, chunk), chunk);
        from += chunk;
        to += chunk;
        count -= chunk;
    }
}

}  // namespace stapl
