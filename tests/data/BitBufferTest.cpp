#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/gadroBitBuffer.h"

namespace {

std::vector<unsigned char> bytesOf(const gadroBitBuffer& buffer) {
  return buffer.GetBytes();
}

TEST(BitBuffer, BitsEnterLeastSignificantFirstAndFlushPadsHigh) {
  gadroBitBuffer buffer;
  buffer.AppendBit(1);
  buffer.AppendBit(0);
  buffer.AppendBit(7);  // any non-zero value is a 1
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.GetBitCount(), 3u);
  buffer.Flush();
  EXPECT_EQ(bytesOf(buffer), std::vector<unsigned char>({0x05}));
  EXPECT_EQ(buffer.GetBitCount(), 3u);
  buffer.Flush();
  EXPECT_EQ(buffer.size(), 1u);
  buffer.AppendBit(1);  // a flushed buffer starts a new byte
  buffer.Flush();
  EXPECT_EQ(bytesOf(buffer), std::vector<unsigned char>({0x05, 0x01}));
}

TEST(BitBuffer, AppendBitsTakesMostSignificantFirst) {
  struct Case {
    uint32_t value;
    int n;
    int prefixBits;  // ones appended before, so the byte path and the bit path both run
    std::vector<unsigned char> expected;
  };
  const Case cases[] = {
      {0x80, 8, 0, {0x01}},
      {0x01, 8, 0, {0x80}},
      {0xA5, 8, 0, {0xA5}},
      {0x12345678, 32, 0, {0x48, 0x2C, 0x6A, 0x1E}},  // each value byte lands bit-reversed
      {0x3, 2, 0, {0x03}},
      {0x80, 8, 3, {0x0F, 0x00}},  // 1,1,1 then 1,0,0,0,0,0,0,0
      {0xFFFFFFFF, 32, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const Case& c : cases) {
    gadroBitBuffer buffer;
    for (int i = 0; i < c.prefixBits; ++i) buffer.AppendBit(1);
    buffer.AppendBits(c.value, c.n);
    buffer.Flush();
    EXPECT_EQ(bytesOf(buffer), c.expected) << std::hex << c.value << " n=" << c.n << " prefix=" << c.prefixBits;
    EXPECT_EQ(buffer.GetBitCount(), static_cast<uint32_t>(c.n + c.prefixBits));
  }
}

// The byte-wide appends take shortcuts when no bits wait; behind any number of waiting bits they
// must give what their bit-by-bit definition gives.
TEST(BitBuffer, ByteAppendsMatchTheirBitwiseFormAtAnyAlignment) {
  using Append = void (*)(gadroBitBuffer&, const unsigned char*, int);
  struct Form {
    const char* name;
    Append append;
    int firstBitOfByte;  // the bit of each byte that enters the stream first: 7 or 0
  };
  const Form forms[] = {
      {"AppendBytes", [](gadroBitBuffer& b, const unsigned char* bytes, int n) { b.AppendBytes(bytes, n); }, 7},
      {"AppendByteLsbFirst",
       [](gadroBitBuffer& b, const unsigned char* bytes, int n) {
         for (int i = 0; i < n; ++i) b.AppendByteLsbFirst(bytes[i]);
       },
       0},
  };
  const unsigned char data[] = {0x01, 0x80, 0x3C, 0xFF, 0x00, 0x5A};
  for (const Form& form : forms) {
    for (int prefix = 0; prefix < 8; ++prefix) {
      gadroBitBuffer viaBytes;
      gadroBitBuffer viaBits;
      for (int i = 0; i < prefix; ++i) {
        viaBytes.AppendBit(i & 1);
        viaBits.AppendBit(i & 1);
      }
      form.append(viaBytes, data, sizeof data);
      for (unsigned char b : data) {
        for (int k = 0; k < 8; ++k) viaBits.AppendBit((b >> (form.firstBitOfByte == 7 ? 7 - k : k)) & 1);
      }
      viaBytes.Flush();
      viaBits.Flush();
      EXPECT_EQ(bytesOf(viaBytes), bytesOf(viaBits)) << form.name << " prefix " << prefix;
      EXPECT_EQ(viaBytes.GetBitCount(), static_cast<uint32_t>(prefix + 8 * sizeof data)) << form.name;
    }
  }
  // Aligned, a byte that enters bit 0 first is stored as it is.
  gadroBitBuffer aligned;
  forms[1].append(aligned, data, sizeof data);
  EXPECT_EQ(bytesOf(aligned), std::vector<unsigned char>(data, data + sizeof data));
}

TEST(BitBuffer, ClearReturnsToInitialStateWithOrWithoutItsAllocation) {
  for (const bool keepCapacity : {false, true}) {
    gadroBitBuffer buffer;
    buffer.AppendBits(0x1FF, 9);  // one byte and one waiting bit
    buffer.Clear(keepCapacity);
    EXPECT_TRUE(buffer.empty()) << keepCapacity;
    EXPECT_EQ(buffer.GetBitCount(), 0u) << keepCapacity;
    EXPECT_EQ(buffer.GetBytes().capacity() != 0, keepCapacity);
    // The waiting bit is gone too: the next bit starts byte 0 at bit 0.
    buffer.AppendBit(1);
    buffer.Flush();
    EXPECT_EQ(bytesOf(buffer), std::vector<unsigned char>({0x01})) << keepCapacity;
  }
}

TEST(BitBuffer, CopyContinuesWhereItsSourceStood) {
  gadroBitBuffer source;
  source.AppendBits(0xAB, 8);
  source.AppendBit(1);
  source.AppendBit(0);
  source.AppendBit(1);
  gadroBitBuffer copy = source;
  for (gadroBitBuffer* b : {&source, &copy}) {
    b->AppendBit(1);
    b->Flush();
  }
  EXPECT_EQ(bytesOf(copy), bytesOf(source));
  EXPECT_EQ(bytesOf(copy), std::vector<unsigned char>({0xD5, 0x0D}));
  EXPECT_EQ(copy.GetBitCount(), 12u);
}

TEST(BitBuffer, ReadBitsReturnsFieldsAndZeroOutsideTheStream) {
  // 38 bits: stream bit i is 1 where i % 3 == 0.
  gadroBitBuffer buffer;
  for (int i = 0; i < 38; ++i) buffer.AppendBit(i % 3 == 0);
  buffer.Flush();
  auto expectedField = [](unsigned hi, unsigned lo) {
    uint32_t v = 0;
    for (unsigned i = lo; i <= hi; ++i)
      if (i % 3 == 0) v |= 1u << (i - lo);
    return v;
  };
  for (unsigned lo = 0; lo < 38; ++lo)
    for (unsigned hi = lo; hi < 38 && hi - lo < 32; ++hi)
      ASSERT_EQ(buffer.ReadBits(hi, lo), expectedField(hi, lo)) << hi << ":" << lo;
  const std::pair<unsigned, unsigned> outside[] = {{38, 7}, {3, 4}, {37, 5}, {100, 90}, {0xFFFFFFFFu, 0}};
  for (const auto& c : outside) EXPECT_EQ(buffer.ReadBits(c.first, c.second), 0u) << c.first << ":" << c.second;
  EXPECT_EQ(buffer.ReadBits(37, 6), expectedField(37, 6));
  EXPECT_NE(buffer.ReadBits(37, 6), 0u);
  EXPECT_LE(buffer.ReadBits(2, 0), 7u);
}

TEST(BitBuffer, Str2BuffStoresTheTextAsABinaryNumberLeastSignificantFirst) {
  struct Case {
    std::string text;
    std::vector<unsigned char> expected;
  };
  const Case cases[] = {
      {"00000001", {0x01}},
      {"10000000", {0x80}},
      {"0000000100000010", {0x02, 0x01}},
      {"111100000001", {0x01}},      // the leading remainder of four is dropped
      {"0000000x", {0x00}},          // anything but "1" is a 0 bit
      {"1111111", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    gadroBitBuffer buffer;
    str2Buff(buffer, c.text);
    EXPECT_EQ(bytesOf(buffer), c.expected) << c.text;
    EXPECT_EQ(buffer.GetBitCount(), 8 * c.expected.size()) << c.text;
  }
  // A 128-character text: stream bit k is character L-1-k.
  std::string text(128, '0');
  text[127 - 5] = '1';
  text[127 - 100] = '1';
  gadroBitBuffer buffer;
  str2Buff(buffer, text);
  ASSERT_EQ(buffer.size(), 16u);
  for (unsigned k = 0; k < 128; ++k) EXPECT_EQ(buffer.ReadBits(k, k), (k == 5 || k == 100) ? 1u : 0u) << k;
}

TEST(BitBuffer, BlockRuleRoundTripsAndMapsTheNumberMostSignificantByteFirst) {
  unsigned char block[16];
  for (int i = 0; i < 16; ++i) block[i] = static_cast<unsigned char>(0x10 + i);
  gadroBitBuffer buffer;
  gadroAppendBlock(buffer, block);
  ASSERT_EQ(buffer.size(), 16u);
  EXPECT_EQ(buffer.GetBitCount(), 128u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], block[15 - i]) << i;
  unsigned char back[16];
  gadroBufferToBlock(buffer, back);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 16), std::vector<unsigned char>(block, block + 16));

  // Only the last 16 bytes count; a short buffer leaves zeros at the end of the block.
  gadroBitBuffer longer;
  longer.AppendByteLsbFirst(0xEE);
  for (unsigned char b : buffer.GetBytes()) longer.AppendByteLsbFirst(b);
  gadroBufferToBlock(longer, back);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 16), std::vector<unsigned char>(block, block + 16));
  gadroBitBuffer shortBuffer;
  shortBuffer.AppendByteLsbFirst(0x11);
  shortBuffer.AppendByteLsbFirst(0x22);
  gadroBufferToBlock(shortBuffer, back);
  std::vector<unsigned char> expected(16, 0);
  expected[0] = 0x22;
  expected[1] = 0x11;
  EXPECT_EQ(std::vector<unsigned char>(back, back + 16), expected);

  // Behind waiting bits the block still enters as a 128-bit number, least significant bit first.
  gadroBitBuffer shifted;
  gadroBitBuffer bitwise;
  for (gadroBitBuffer* b : {&shifted, &bitwise}) b->AppendBits(0x5, 3);
  gadroAppendBlock(shifted, block);
  for (int i = 0; i < 16; ++i) bitwise.AppendBits(gadroBitReverse(block[15 - i]), 8);
  shifted.Flush();
  bitwise.Flush();
  EXPECT_EQ(bytesOf(shifted), bytesOf(bitwise));
  EXPECT_EQ(shifted.GetBitCount(), 131u);
}

TEST(BitBuffer, BitReverse) {
  const std::pair<unsigned, unsigned> cases[] = {{0x01, 0x80}, {0x80, 0x01}, {0x0F, 0xF0}, {0x12, 0x48}, {0xFF, 0xFF}, {0x00, 0x00}};
  for (const auto& c : cases) EXPECT_EQ(gadroBitReverse(static_cast<unsigned char>(c.first)), c.second) << c.first;
}

}  // namespace
