// The simulated device's own AES-128 against OpenSSL, the oracle: the published FIPS-197 example,
// then many keys and blocks in both directions.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <random>

#include "Cipher.h"

namespace {

using simdevice::Block;

Block OracleAes(const Block& key, const Block& in, bool encrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    Block out{};
    int length = 0;
    const bool done = context &&
                      EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt) == 1 &&
                      EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
                      EVP_CipherUpdate(context.get(), out.data(), &length, in.data(), 16) == 1 && length == 16;
    EXPECT_TRUE(done) << "OpenSSL could not run one AES-128 block";
    return out;
}

Block FromHex(const char* text)
{
    Block block{};
    EXPECT_TRUE(simdevice::ParseBlockHex(text, block)) << text;
    return block;
}

TEST(DeviceCipher, MatchesThePublishedExample)
{
    const Block key = FromHex("000102030405060708090A0B0C0D0E0F");
    const Block plain = FromHex("00112233445566778899AABBCCDDEEFF");
    const Block cipher = FromHex("69C4E0D86A7B0430D8CDB78070B4C55A");
    EXPECT_EQ(simdevice::BlockHex(simdevice::AesEncryptBlock(key, plain)), simdevice::BlockHex(cipher));
    EXPECT_EQ(simdevice::BlockHex(simdevice::AesDecryptBlock(key, cipher)), simdevice::BlockHex(plain));
}

TEST(DeviceCipher, AgreesWithTheOracleOnRandomKeysAndBlocks)
{
    std::mt19937 random(20240601);
    for (int round = 0; round < 500; ++round) {
        Block key{}, block{};
        for (auto& byte : key)
            byte = static_cast<std::uint8_t>(random());
        for (auto& byte : block)
            byte = static_cast<std::uint8_t>(random());
        ASSERT_EQ(simdevice::BlockHex(simdevice::AesEncryptBlock(key, block)),
                  simdevice::BlockHex(OracleAes(key, block, true)))
            << "encrypting with key " << round;
        ASSERT_EQ(simdevice::BlockHex(simdevice::AesDecryptBlock(key, block)),
                  simdevice::BlockHex(OracleAes(key, block, false)))
            << "decrypting with key " << round;
    }
}

}  // namespace
