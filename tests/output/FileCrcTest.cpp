#include <gtest/gtest.h>

#include <string>

#include "X25Crc.h"
#include "output/FileCrc.h"

namespace {

uint16_t CrcOf(const std::string& text) {
  ccitt_crc crc;
  crc.compute_crc(text.data(), text.size());
  return crc.crc_value();
}

}  // namespace

TEST(Crc, KnownValues) {
  const struct {
    std::string text;
    uint16_t crc;
  } cases[] = {{"123456789", 0x906E}, {"abc", 0x9E25}, {"a\nb", 0x2439}, {"a\r\nb", 0x2439}, {"", 0x0000}};
  for (const auto& c : cases) EXPECT_EQ(CrcOf(c.text), c.crc) << c.text;
}

TEST(Crc, TableMatchesBitwiseDefinitionForEveryByteAndBytewiseFeed) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  all += all;
  EXPECT_EQ(CrcOf(all), X25Crc(all));
  ccitt_crc crc;
  for (char c : all) crc.compute_crc(static_cast<unsigned char>(c));
  EXPECT_EQ(crc.crc_value(), X25Crc(all));
  crc.init_crc();
  EXPECT_EQ(crc.crc_value(), 0x0000);
}
