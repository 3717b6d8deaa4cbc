#include <cstdio>

#include "TemplateTestSupport.h"
#include "output/BufferTexts.h"
#include "output/CompressedString.h"
#include "output/OutputState.h"
#include "template/ParameterWrite.h"

using namespace template_test;

namespace {

uint16_t CrcOf(const std::string& text) {
  ccitt_crc crc;
  crc.compute_crc(text.data(), text.size());
  return crc.crc_value();
}

// Compressible bytes, enough of them for a text made on a thread of its own.
gadroBitBuffer LargeBits(std::size_t bytes, uint32_t seed) {
  gadroBitBuffer buffer;
  uint32_t state = seed;
  for (std::size_t i = 0; i < bytes; ++i) {
    state = state * 1103515245u + 12345u;
    buffer.AppendBits((state >> 16) % 7 == 0 ? 0xFF : 0x00, 8);
  }
  return buffer;
}

}  // namespace

// The store's compressed values without a text are started; the writer takes each started text
// for the value it was made for, and makes the rest where it writes them.
TEST(BufferTextsOfTheStore, TheStoreStartsItsCompressedValuesAndTheWriterTakesThem) {
  gadroBitBuffer core = LargeBits(200000, 1);
  gadroBitBuffer nvm = LargeBits(100000, 2);
  ParameterMap store;
  store.emplace("Data", rpParameter(true, &core));
  store.emplace("Hex", rpParameter(false, &nvm));
  store.emplace("Text", rpParameter(std::string("$00")));
  gadroBufferTexts texts;
  gadroStartBufferTexts(texts, store);
  std::string text;
  EXPECT_FALSE(texts.Take(nvm, text));  // written as hexadecimal, not started

  const std::string path = testing::TempDir() + "/buffer_texts_writer.txt";
  gadroOutputState out;
  out.m_bufferTexts = &texts;
  std::string reason;
  ASSERT_TRUE(out.m_progFile.Open(path, false, reason)) << reason;
  for (const char* name : {"Data", "Hex", "Text", "Data"}) gadroWriteFileWithCRC(out, store.at(name));
  out.m_progFile.close();
  const std::string data = gadroMakeBufferText(core, true);
  const std::string hex = gadroMakeBufferText(nvm, false);
  EXPECT_EQ(ReadWholeFile(path), data + hex + "$00" + data);
  EXPECT_EQ(store.at("Data").m_text, data);
  EXPECT_TRUE(store.at("Hex").m_hasText);
  std::remove(path.c_str());
}

TEST(BufferTextsOfTheStore, AValueSetAnewOnAnotherBufferIsWrittenFromThatBuffer) {
  gadroBitBuffer core = LargeBits(200000, 1);
  gadroBitBuffer nvm = LargeBits(100000, 2);
  ParameterMap store;
  store.emplace("Data", rpParameter(true, &core));
  gadroBufferTexts texts;
  gadroStartBufferTexts(texts, store);
  store.at("Data") = rpParameter(true, &nvm);

  const std::string path = testing::TempDir() + "/buffer_texts_anew.txt";
  gadroOutputState out;
  out.m_bufferTexts = &texts;
  std::string reason;
  ASSERT_TRUE(out.m_progFile.Open(path, false, reason)) << reason;
  gadroWriteFileWithCRC(out, store.at("Data"));
  out.m_progFile.close();
  EXPECT_EQ(ReadWholeFile(path), gadroMakeBufferText(nvm, true));
  std::remove(path.c_str());
}

class ParameterWrite : public ::testing::Test, protected NodeWriterRecords {
 protected:
  std::string dir = ScratchDir();
};

TEST_F(ParameterWrite, BitValueKeepsItsFirstTextBesideItsBitsAndFeedsTheCrc) {
  gadroBitBuffer buffer = Bits({0xAB, 0x0C}, 12);
  store.insert_or_assign("Pattern", rpParameter(false, &buffer));
  const std::string written = Capture(output, dir + "/out.txt", [&] {
    Writer().WriteParameterToFile("Pattern");
    buffer.AppendBits(0xFFFF, 16);  // the second write must not read the buffer again
    Writer().WriteParameterToFile("Pattern");
    Writer().WriteParameterToFile("Missing");
  });
  EXPECT_EQ(written, "CABCAB?Missing?");
  EXPECT_EQ(output.m_crc.crc_value(), CrcOf("CABCAB?Missing?"));
  const rpParameter& stored = store.at("Pattern");
  EXPECT_EQ(stored.m_isBuffer, 1);
  EXPECT_EQ(stored.m_buffer, &buffer);
  EXPECT_EQ(stored.m_text, "CAB");
}

TEST_F(ParameterWrite, CompressedValueUsesTheCompressedArrayForm) {
  gadroBitBuffer buffer;
  for (int i = 0; i < 64; ++i) buffer.AppendBits(0xA5, 8);
  const std::string expected = CompressedString(CompressedString::CapacityHint(buffer.GetBitCount())).Encode(buffer);
  ASSERT_FALSE(expected.empty());
  store.insert_or_assign("Data", rpParameter(true, &buffer));
  const std::string written =
      Capture(output, dir + "/out.txt", [&] { Writer().WriteParameterToFile("Data"); });
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written[0], '@');
}

TEST_F(ParameterWrite, BitsWaitingForAFullByteAreWritten) {
  gadroBitBuffer buffer;
  buffer.AppendBits(0x5, 3);  // 101, never flushed
  store.insert_or_assign("Odd", rpParameter(false, &buffer));
  const std::string written =
      Capture(output, dir + "/out.txt", [&] { Writer().WriteParameterToFile("Odd"); });
  EXPECT_EQ(written, "5");
}
