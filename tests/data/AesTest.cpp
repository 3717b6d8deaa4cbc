#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "data/gadroEncrypt.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

Bytes Sequence(int n) {
  Bytes out(n);
  for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(i);
  return out;
}

Bytes EncryptChain(const Bytes& key, const Bytes& chain, const Bytes& data) {
  gadroEncrypt engine;
  engine.MakeKey(key.data(), chain.data(), static_cast<int>(key.size()), 16);
  Bytes out(data.size());
  for (size_t i = 0; i < data.size(); i += 16) engine.EncryptChained(&data[i], &out[i]);
  return out;
}

Bytes OpenSslCbc(const Bytes& key, const Bytes& iv, const Bytes& data) {
  const EVP_CIPHER* cipher = key.size() == 16 ? EVP_aes_128_cbc() : key.size() == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Bytes out(data.size() + 16);
  int length = 0;
  int tail = 0;
  EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), iv.data());
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, out.data(), &length, data.data(), static_cast<int>(data.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + length, &tail);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(length + tail));
  return out;
}

TEST(Aes, StandardVectors) {
  const struct {
    int keyLength;
    const char* cipher;
  } cases[] = {{16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
               {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
               {32, "8ea2b7ca516745bfeafc49904b496089"}};
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  const Bytes zeroChain(32, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyLength);
    const Bytes key = Sequence(c.keyLength);
    EXPECT_EQ(EncryptChain(key, zeroChain, plain), FromHex(c.cipher));
    gadroEncrypt engine;
    engine.MakeKey(key.data(), zeroChain.data(), c.keyLength, 16);
    Bytes out(16);
    engine.EncryptBlock(plain.data(), out.data());
    EXPECT_EQ(out, FromHex(c.cipher));
  }
}

TEST(Aes, ChainingLinksBlocksAndRestartsWithTheKey) {
  const Bytes key = Sequence(16);
  const Bytes zero(16, 0);
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  gadroEncrypt engine;
  engine.MakeKey(key.data(), zero.data(), 16, 16);
  Bytes first(16), second(16), again(16);
  engine.EncryptChained(plain.data(), first.data());
  engine.EncryptChained(plain.data(), second.data());
  EXPECT_NE(first, second);
  Bytes linked(16);
  for (int i = 0; i < 16; ++i) linked[i] = first[i] ^ plain[i];
  Bytes expectedSecond(16);
  engine.EncryptBlock(linked.data(), expectedSecond.data());
  EXPECT_EQ(second, expectedSecond);

  engine.MakeKey(key.data(), nullptr, 16, 16);  // a missing chain is the zero chain
  Bytes inPlace = plain;
  engine.EncryptChained(inPlace.data(), inPlace.data());
  EXPECT_EQ(inPlace, first);
}

TEST(Aes, AgreesWithOpenSslCbc) {
  std::mt19937 random(197);
  auto randomBytes = [&](size_t n) {
    Bytes out(n);
    for (auto& b : out) b = static_cast<unsigned char>(random());
    return out;
  };
  for (int trial = 0; trial < 400; ++trial) {
    const size_t keyLength = trial < 300 ? 16 : (trial % 2 ? 24 : 32);
    const Bytes key = randomBytes(keyLength);
    const Bytes chain = trial % 3 == 0 ? randomBytes(16) : Bytes(16, 0);
    const Bytes data = randomBytes(16 * (1 + random() % 12));
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(EncryptChain(key, chain, data), OpenSslCbc(key, chain, data));
  }
}

TEST(Aes, ErrorsCarryTheirMessages) {
  const Bytes key = Sequence(32);
  const Bytes chain(32, 0);
  const struct {
    const unsigned char* key;
    int keyLength;
    int blockLength;
    const char* message;
  } cases[] = {
      {nullptr, 16, 16, "Empty key"},
      {nullptr, 7, 7, "Empty key"},
      {key.data(), 0, 16, "Incorrect key length"},
      {key.data(), 20, 16, "Incorrect key length"},
      {key.data(), 64, 99, "Incorrect key length"},
      {key.data(), 16, 8, "Incorrect block length"},
      {key.data(), 32, 0, "Incorrect block length"},
  };
  for (const auto& c : cases) {
    gadroEncrypt engine;
    try {
      engine.MakeKey(c.key, chain.data(), c.keyLength, c.blockLength);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const gadroEncrypt::encException& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.m_message, c.message);
    }
    // A refused key leaves the engine unusable.
    unsigned char block[16] = {0};
    EXPECT_THROW(engine.EncryptBlock(block, block), gadroEncrypt::encException);
  }

  gadroEncrypt fresh;
  unsigned char block[16] = {0};
  for (int which = 0; which < 2; ++which) {
    try {
      which == 0 ? fresh.EncryptBlock(block, block) : fresh.EncryptChained(block, block);
      ADD_FAILURE() << "no error before MakeKey";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Object not Initialized");
    }
  }
}

}  // namespace
