#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/HexString.h"

TEST(HexStringTest, BitValues) {
  const struct {
    std::vector<unsigned char> bytes;
    int bits;
    const char* prefix;
    std::string text;
  } cases[] = {
      {{0xAB, 0x0C}, 12, "", "CAB"},
      {{0xAB, 0x0C}, 16, "", "0CAB"},
      {{0xFF, 0x01}, 9, "", "1FF"},
      {{0x5A}, 4, "", "A"},
      {{0x5A}, 5, "", "5A"},
      {{0x12, 0x34}, 16, "$", "$3412"},
      {{}, 0, "#", "#"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexString(c.bytes, c.bits, c.prefix).GetStr(), c.text) << c.bits;
  }
  EXPECT_EQ(HexString(0x1F, "$").GetStr(), "$001F");
  EXPECT_EQ(HexString(0xBEEF, "").GetStr(), "BEEF");
}

TEST(HexStringTest, LineFeedAfterEvery38BytesFollowingTheFirst) {
  std::vector<unsigned char> bytes(1 + 38 + 38 + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
  const std::string text = HexString(bytes, static_cast<int>(bytes.size() * 8), "").GetStr();
  // Most significant byte first (index 78 = 0x4E), then 38 bytes per line.
  ASSERT_EQ(text.size(), 2u + 76 + 1 + 76 + 1 + 4);
  EXPECT_EQ(text.substr(0, 4), "4E4D");
  EXPECT_EQ(text[2 + 76], '\n');
  EXPECT_EQ(text[2 + 76 + 1 + 76], '\n');
  EXPECT_EQ(text.substr(text.size() - 4), "0100");
}
