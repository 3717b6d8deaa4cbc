// The device's AES-128 (its own, Aes128.cpp) and the layouts of the encrypted FROM and NVM blocks.
#pragma once

#include "Bits128.h"

#include <cstdint>
#include <string>

namespace simdevice {

Block AesEncryptBlock(const Block& key, const Block& plain);
Block AesDecryptBlock(const Block& key, const Block& cipher);
Block XorBlocks(const Block& a, const Block& b);

// CBC decryption as the device runs it: each block is chained to the previous cipher block.
class DecryptChain {
public:
    void Restart() { m_chain = Block{}; }
    Block Decrypt(const Block& key, const Block& cipher)
    {
        const Block plain = XorBlocks(AesDecryptBlock(key, cipher), m_chain);
        m_chain = cipher;
        return plain;
    }

private:
    Block m_chain{};
};

// The tag block of an encrypted FROM page: 15 zero bytes, then the page number 0..7.
bool FromTagPage(const Block& tag, unsigned& page);

// One decrypted NVM data block (register bit 0 = bit 0 of data byte 0).
struct NvmDataBlock {
    std::uint8_t bytes[8] = {};
    unsigned validCount = 0;  // 1..8; the count field 111 also stands for an empty block
    std::uint32_t address = 0;
};
// False with a reason when the fixed bits or the unused bytes are wrong.
bool DecodeNvmDataBlock(const Block& plain, NvmDataBlock& block, std::string& problem);
// Protection flags 1..3 in bits 0..2, all other bits set.
bool DecodeNvmProtectBlock(const Block& plain, unsigned& protect, std::string& problem);

}  // namespace simdevice
