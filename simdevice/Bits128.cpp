/*
 * Turns register values and 16-byte blocks into fixed-width hexadecimal text, with the formatters
 * sharing one digit loop, and parses such text back into a block.
 */
#include "Bits128.h"

namespace simdevice {

namespace {

const char kDigits[] = "0123456789ABCDEF";

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HexDigits(const Bits128& value, unsigned digits)
{
    std::string text(digits, '0');
    for (unsigned i = 0; i < digits; ++i)
        text[digits - 1 - i] = kDigits[value.Field(4 * i, 4)];
    return text;
}

std::string HexDigits(std::uint64_t value, unsigned digits)
{
    return HexDigits(Bits128::FromWord(value), digits);
}

std::string BlockHex(const Block& block)
{
    return HexDigits(Bits128::FromBlock(block), 32);
}

bool ParseBlockHex(const std::string& text, Block& block)
{
    if (text.size() != 32)
        return false;
    for (std::size_t k = 0; k < 16; ++k) {
        const int high = DigitValue(text[2 * k]);
        const int low = DigitValue(text[2 * k + 1]);
        // Bytes before a bad digit are already stored in block by now, whereas a wrong length
        // leaves it untouched.
        if (high < 0 || low < 0)
            return false;
        block[k] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

}  // namespace simdevice
