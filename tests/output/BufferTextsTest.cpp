#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/gadroBitBuffer.h"
#include "output/BufferTexts.h"
#include "template/CompressedString.h"
#include "template/rpParameter.h"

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
  BufferTexts() : m_core(RandomBits(8 * 200000, 1)), m_nvm(RandomBits(8 * 100000 + 5, 2)) {
    m_store.emplace("Data", rpParameter(true, &m_core));
    m_store.emplace("NvmData", rpParameter(true, &m_nvm));
  }
  gadroBitBuffer m_core;
  gadroBitBuffer m_nvm;
  ParameterMap m_store;
};

TEST_F(BufferTexts, StartedTextsAreTheTextsTheWriterMakes) {
  gadroBufferTexts texts;
  texts.Start(m_store);
  for (const char* name : {"NvmData", "Data"}) {
    SCOPED_TRACE(name);
    rpParameter& parameter = m_store.at(name);
    ASSERT_TRUE(texts.Take(parameter));
    EXPECT_TRUE(parameter.m_hasText);
    EXPECT_EQ(parameter.m_text, CompressedTextOf(*parameter.m_buffer));
    EXPECT_EQ(parameter.m_text, gadroMakeBufferText(*parameter.m_buffer, true));
    EXPECT_FALSE(texts.Take(parameter));  // a text is given once
  }
}

TEST_F(BufferTexts, OnlyLargeCompressedBuffersWithoutTextAreStarted) {
  gadroBitBuffer small = RandomBits(8 * 100, 3);
  m_store.emplace("Small", rpParameter(true, &small));
  m_store.emplace("Hex", rpParameter(false, &m_core));
  m_store.emplace("Text", rpParameter(std::string("$00")));
  gadroBufferTexts texts;
  texts.Start(m_store);
  for (const char* name : {"Small", "Hex", "Text"}) {
    SCOPED_TRACE(name);
    rpParameter& parameter = m_store.at(name);
    const rpParameter before = parameter;
    EXPECT_FALSE(texts.Take(parameter));
    EXPECT_EQ(parameter.m_text, before.m_text);
    EXPECT_EQ(parameter.m_hasText, before.m_hasText);
  }
}

TEST_F(BufferTexts, AParameterSetAnewOnAnotherBufferGetsNoStaleText) {
  gadroBufferTexts texts;
  texts.Start(m_store);
  m_store.at("Data") = rpParameter(true, &m_nvm);
  EXPECT_FALSE(texts.Take(m_store.at("Data")));
  EXPECT_FALSE(m_store.at("Data").m_hasText);
}

}  // namespace
