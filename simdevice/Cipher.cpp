/*
 * Checks and unpacks 16-byte blocks that were already decrypted, so that a caller can tell a good
 * block from one with wrong padding. The functions keep no state and return false for a malformed
 * block, the NVM decoders with a reason in problem. The FROM tag is checked byte by byte, while
 * the NVM decoders number the bits as register bits through Bits128.
 */
#include "Cipher.h"

namespace simdevice {

Block XorBlocks(const Block& a, const Block& b)
{
    Block out{};
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<std::uint8_t>(a[k] ^ b[k]);
    return out;
}

bool FromTagPage(const Block& tag, unsigned& page)
{
    for (std::size_t k = 0; k < 15; ++k)
        if (tag[k] != 0)
            return false;
    if (tag[15] > 7)
        return false;
    page = tag[15];
    return true;
}

// The fields are filled in before the checks, so block holds decoded values even when this returns
// false.
bool DecodeNvmDataBlock(const Block& plain, NvmDataBlock& block, std::string& problem)
{
    const Bits128 value = Bits128::FromBlock(plain);
    for (unsigned i = 0; i < 8; ++i)
        block.bytes[i] = static_cast<std::uint8_t>(value.Field(8 * i, 8));
    // The count field is written most significant bit first.
    const unsigned countField = (value.Bit(64) ? 4U : 0U) | (value.Bit(65) ? 2U : 0U) | (value.Bit(66) ? 1U : 0U);
    // Stored as the count minus one: bits 64, 65 and 66 of 1, 0, 1 give 5, hence 6 valid bytes,
    // and bytes 6 and 7 must be 0.
    block.validCount = countField + 1;
    block.address = static_cast<std::uint32_t>(value.Field(67, 22));
    if (value.Bit(89)) {
        problem = "bit 89 set";
        return false;
    }
    for (unsigned bit = 90; bit < 128; ++bit)
        if (!value.Bit(bit)) {
            problem = "fixed bit " + std::to_string(bit) + " clear";
            return false;
        }
    for (unsigned i = block.validCount; i < 8; ++i)
        if (block.bytes[i] != 0) {
            problem = "byte " + std::to_string(i) + " beyond the valid count is not 0";
            return false;
        }
    return true;
}

bool DecodeNvmProtectBlock(const Block& plain, unsigned& protect, std::string& problem)
{
    const Bits128 value = Bits128::FromBlock(plain);
    for (unsigned bit = 3; bit < 128; ++bit)
        if (!value.Bit(bit)) {
            problem = "protection block bit " + std::to_string(bit) + " clear";
            return false;
        }
    // Set only once bits 3..127 have passed, so a rejected block leaves the caller's value as it
    // was.
    protect = static_cast<unsigned>(value.Field(0, 3));
    return true;
}

}  // namespace simdevice
