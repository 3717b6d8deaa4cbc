// The device's own AES-128 (FIPS-197), one block at a time. The device model keeps a cipher of its
// own so that a fault in the library's engine cannot hide behind the same fault in the device.
#include "Cipher.h"

#include <cstddef>

namespace simdevice {

namespace {

constexpr int kRounds = 10;
using RoundKeys = std::array<Block, kRounds + 1>;

std::uint8_t Times2(std::uint8_t x) { return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) != 0 ? 0x1B : 0)); }

std::uint8_t Multiply(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    for (; b != 0; b >>= 1, a = Times2(a))
        if ((b & 1) != 0)
            product ^= a;
    return product;
}

// The S-box from its definition: the multiplicative inverse in GF(2^8), then the affine map; and
// the products MixColumns needs, so that a block costs table look-ups only.
struct SBoxes {
    std::array<std::uint8_t, 256> forward{};
    std::array<std::uint8_t, 256> inverse{};
    std::array<std::array<std::uint8_t, 256>, 15> times{};  // times[k][x] = k * x, k up to 14
    SBoxes()
    {
        for (unsigned k = 0; k < times.size(); ++k)
            for (unsigned x = 0; x < 256; ++x)
                times[k][x] = Multiply(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(k));
        for (unsigned x = 0; x < 256; ++x) {
            std::uint8_t inverted = 0;
            for (unsigned y = 1; x != 0 && y < 256; ++y)
                if (Multiply(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) == 1)
                    inverted = static_cast<std::uint8_t>(y);
            unsigned s = inverted;
            for (int shift = 1; shift <= 4; ++shift)
                s ^= ((inverted << shift) | (inverted >> (8 - shift))) & 0xFF;
            s ^= 0x63;
            forward[x] = static_cast<std::uint8_t>(s);
            inverse[s] = static_cast<std::uint8_t>(x);
        }
    }
};

const SBoxes& Boxes()
{
    static const SBoxes boxes;
    return boxes;
}

RoundKeys ExpandKey(const Block& key)
{
    const auto& sbox = Boxes().forward;
    RoundKeys keys{};
    keys[0] = key;
    std::uint8_t rcon = 1;
    for (int round = 1; round <= kRounds; ++round) {
        const Block& previous = keys[round - 1];
        Block& next = keys[round];
        // RotWord, SubWord and the round constant on the previous key's last word.
        const std::uint8_t t[4] = {static_cast<std::uint8_t>(sbox[previous[13]] ^ rcon), sbox[previous[14]],
                                   sbox[previous[15]], sbox[previous[12]]};
        for (int i = 0; i < 4; ++i)
            next[i] = static_cast<std::uint8_t>(previous[i] ^ t[i]);
        for (int i = 4; i < 16; ++i)
            next[i] = static_cast<std::uint8_t>(previous[i] ^ next[i - 4]);
        rcon = Times2(rcon);
    }
    return keys;
}

void AddRoundKey(Block& state, const Block& key)
{
    for (std::size_t i = 0; i < 16; ++i)
        state[i] ^= key[i];
}

// The state is column-major: byte 4c + r is row r of column c.
void ShiftRows(Block& state, bool inverse)
{
    const Block in = state;
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
            state[4 * c + r] = in[4 * from + r];
        }
}

void MixColumns(Block& state, bool inverse)
{
    const auto& times = Boxes().times;
    const auto& a = times[inverse ? 14 : 2];
    const auto& b = times[inverse ? 11 : 3];
    const auto& c = times[inverse ? 13 : 1];
    const auto& d = times[inverse ? 9 : 1];
    for (int column = 0; column < 4; ++column) {
        std::uint8_t* s = &state[4 * column];
        const std::uint8_t s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
        s[0] = a[s0] ^ b[s1] ^ c[s2] ^ d[s3];
        s[1] = d[s0] ^ a[s1] ^ b[s2] ^ c[s3];
        s[2] = c[s0] ^ d[s1] ^ a[s2] ^ b[s3];
        s[3] = b[s0] ^ c[s1] ^ d[s2] ^ a[s3];
    }
}

void SubBytes(Block& state, const std::array<std::uint8_t, 256>& box)
{
    for (std::uint8_t& byte : state)
        byte = box[byte];
}

}  // namespace

Block AesEncryptBlock(const Block& key, const Block& plain)
{
    const RoundKeys keys = ExpandKey(key);
    Block state = plain;
    AddRoundKey(state, keys[0]);
    for (int round = 1; round <= kRounds; ++round) {
        SubBytes(state, Boxes().forward);
        ShiftRows(state, false);
        if (round != kRounds)
            MixColumns(state, false);
        AddRoundKey(state, keys[round]);
    }
    return state;
}

Block AesDecryptBlock(const Block& key, const Block& cipher)
{
    const RoundKeys keys = ExpandKey(key);
    Block state = cipher;
    AddRoundKey(state, keys[kRounds]);
    for (int round = kRounds - 1; round >= 0; --round) {
        ShiftRows(state, true);
        SubBytes(state, Boxes().inverse);
        AddRoundKey(state, keys[round]);
        if (round != 0)
            MixColumns(state, true);
    }
    return state;
}

}  // namespace simdevice
