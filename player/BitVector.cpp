/*
 * Copies a bit range in chunks of up to 64 bits: 100 bits go as 64, then 36, each read whole
 * before writing.
 */
#include "BitVector.h"

namespace stapl {

void CopyBits(const std::uint64_t* source, std::uint64_t from, std::uint64_t* target, std::uint64_t to,
              std::uint64_t count)
{
    while (count > 0) {
        const std::uint32_t chunk = count < 64 ? static_cast<std::uint32_t>(count) : 64;
        WriteBits64(target, to, ReadBits64(source, from, chunk), chunk);
        from += chunk;
        to += chunk;
        count -= chunk;
    }
}

}  // namespace stapl
