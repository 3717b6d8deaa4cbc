#include "ByteBits.h"

#include <cstring>

namespace cable {

void CopyByteBits(const std::uint8_t* source, std::uint64_t from, std::uint8_t* target, std::uint64_t to,
                  std::uint64_t count)
{
    // Bit by bit up to a byte boundary of the target, then whole target bytes, then the rest.
    while (count > 0 && to % 8 != 0) {
        SetByteBit(target, to++, ByteBit(source, from++));
        --count;
    }
    const std::uint64_t bytes = count / 8;
    std::uint8_t* out = target + to / 8;
    const std::uint8_t* in = source + from / 8;
    const unsigned shift = static_cast<unsigned>(from % 8);
    if (shift == 0) {
        std::memcpy(out, in, bytes);
    } else {
        for (std::uint64_t k = 0; k < bytes; ++k)
            out[k] = static_cast<std::uint8_t>((in[k] >> shift) | (in[k + 1] << (8 - shift)));
    }
    from += bytes * 8;
    to += bytes * 8;
    count -= bytes * 8;
    while (count > 0) {
        SetByteBit(target, to++, ByteBit(source, from++));
        --count;
    }
}

}  // namespace cable
