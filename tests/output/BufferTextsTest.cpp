#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/gadroBitBuffer.h"
#include "output/BufferTexts.h"
#include "output/CompressedString.h"

namespace {

gadroBitBuffer RandomBits(size_t bits, uint32_t seed) {
  std::mt19937 random(seed);
  gadroBitBuffer buffer;
  for (size_t i = 0; i < bits; ++i) buffer.AppendBit(random() % 5 == 0);
  return buffer;
}

std::string CompressedTextOf(gadroBitBuffer buffer) {
  buffer.Flush();
  return CompressedString(CompressedString::CapacityHint(buffer.GetBitCount())).Encode(buffer);
}

// Two arrays large enough for threads of their own, one with bits waiting for a full byte.
class BufferTexts : public testing::Test {
 protected:
  BufferTexts() : m_core(RandomBits(8 * 200000, 1)), m_nvm(RandomBits(8 * 100000 + 5, 2)) {}
  gadroBitBuffer m_core;
  gadroBitBuffer m_nvm;
};

TEST_F(BufferTexts, StartedTextsAreTheTextsTheWriterMakes) {
  gadroBufferTexts texts;
  texts.Start(m_core);
  texts.Start(m_nvm);
  texts.Start(m_core);  // started once
  for (const gadroBitBuffer* buffer : {&m_nvm, &m_core}) {
    std::string text;
    ASSERT_TRUE(texts.Take(*buffer, text));
    EXPECT_EQ(text, CompressedTextOf(*buffer));
    EXPECT_EQ(text, gadroMakeBufferText(*buffer, true));
    std::string again = "untouched";
    EXPECT_FALSE(texts.Take(*buffer, again));  // a text is given once
    EXPECT_EQ(again, "untouched");
  }
}

TEST_F(BufferTexts, OnlyLargeBuffersThatWereStartedGiveATextAhead) {
  gadroBitBuffer small = RandomBits(8 * 100, 3);
  gadroBufferTexts texts;
  texts.Start(small);
  texts.Start(m_core);
  std::string text;
  EXPECT_FALSE(texts.Take(small, text));
  EXPECT_FALSE(texts.Take(m_nvm, text));
  EXPECT_TRUE(text.empty());
}

}  // namespace
