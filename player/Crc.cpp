#include "Crc.h"

#include <array>

namespace stapl {

namespace {

std::array<std::uint16_t, 256> BuildTable()
{
    std::array<std::uint16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1);
        table[byte] = crc;
    }
    return table;
}

}  // namespace

std::uint16_t ProgramCrc(const std::string& text, std::size_t length)
{
    static const std::array<std::uint16_t, 256> table = BuildTable();
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r')
            continue;
        crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ c) & 0xFF]);
    }
    return static_cast<std::uint16_t>(~crc);
}

}  // namespace stapl
