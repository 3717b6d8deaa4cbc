/*
 * Checks the last stage of output: the running checksum, the hexadecimal form of bit values and
 * the writing of stored parameters. The first tests use the checksum and hex classes alone. The
 * ParameterWrite tests then put buffers in a generator's store, write them by name into a scratch
 * file and compare the file's text, in one case also the checksum the generator gathered on the
 * way.
 */
#include "TemplateTestSupport.h"
#include "X25Crc.h"
#include "template/CompressedString.h"

using namespace template_test;
using Probe = GadroGeneratorProbe;

namespace {

uint16_t CrcOf(const std::string& text) {
  GadroGenerator::ccitt_crc crc;
  crc.compute_crc(text.data(), text.size());
  return crc.crc_value();
}

}  // namespace

// A carriage return does not count: "a\r\nb" gives the same 0x2439 as "a\nb", so the checksum does
// not depend on the line-end style.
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
  // On the second pass each byte value meets the state left by the first pass, not the initial
  // one.
  all += all;
  EXPECT_EQ(CrcOf(all), X25Crc(all));
  GadroGenerator::ccitt_crc crc;
  // The cast keeps values from 0x80 up from turning negative where char is signed.
  for (char c : all) crc.compute_crc(static_cast<unsigned char>(c));
  EXPECT_EQ(crc.crc_value(), X25Crc(all));
  crc.init_crc();
  EXPECT_EQ(crc.crc_value(), 0x0000);
}

// The lowest byte comes first in the array and last in the text, with one digit for each four bits
// begun. AB 0C with 12 bits gives three digits, CAB; with 16 bits it gives 0CAB. Bits beyond the
// count within the last digit are not masked: 5A with 5 bits stays 5A.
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
    EXPECT_EQ(GadroGenerator::HexString(c.bytes, c.bits, c.prefix).GetStr(), c.text) << c.bits;
  }
  // A plain number is filled up to four digits.
  EXPECT_EQ(GadroGenerator::HexString(0x1F, "$").GetStr(), "$001F");
  EXPECT_EQ(GadroGenerator::HexString(0xBEEF, "").GetStr(), "BEEF");
}

TEST(HexStringTest, LineFeedAfterEvery38BytesFollowingTheFirst) {
  // 79 bytes: the first, two lines' worth of 38, and two left over. The first line therefore holds
  // 39 bytes, or 78 digits, before its line feed.
  std::vector<unsigned char> bytes(1 + 38 + 38 + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
  const std::string text = GadroGenerator::HexString(bytes, static_cast<int>(bytes.size() * 8), "").GetStr();
  // Most significant byte first (index 78 = 0x4E), then 38 bytes per line.
  ASSERT_EQ(text.size(), 2u + 76 + 1 + 76 + 1 + 4);
  EXPECT_EQ(text.substr(0, 4), "4E4D");
  EXPECT_EQ(text[2 + 76], '\n');
  EXPECT_EQ(text[2 + 76 + 1 + 76], '\n');
  EXPECT_EQ(text.substr(text.size() - 4), "0100");
}

class ParameterWrite : public ::testing::Test {
 protected:
  std::string dir = ScratchDir();
  GadroGenerator generator;
};

// The first write turns the bits into text and stores it with the parameter, and later writes
// reuse it. The buffer pointer and the buffer mark stay as they were.
TEST_F(ParameterWrite, BitValueKeepsItsFirstTextBesideItsBitsAndFeedsTheCrc) {
  gadroBitBuffer buffer = Bits({0xAB, 0x0C}, 12);
  Store(generator).insert_or_assign("Pattern", rpParameter(false, &buffer));
  const std::string written = Capture(generator, dir + "/out.txt", [&] {
    Probe(generator).writeParameterToFile("Pattern");
    buffer.AppendBits(0xFFFF, 16);  // the second write must not read the buffer again
    Probe(generator).writeParameterToFile("Pattern");
    Probe(generator).writeParameterToFile("Missing");
  });
  EXPECT_EQ(written, "CABCAB?Missing?");
  // The checksum covers everything written, including the marker put out for an unknown name.
  EXPECT_EQ(Probe(generator).crc().crc_value(), CrcOf("CABCAB?Missing?"));
  const rpParameter& stored = Store(generator).at("Pattern");
  EXPECT_EQ(stored.m_isBuffer, 1);
  EXPECT_EQ(stored.m_buffer, &buffer);
  EXPECT_EQ(stored.m_text, "CAB");
}

TEST_F(ParameterWrite, CompressedValueUsesTheCompressedArrayForm) {
  gadroBitBuffer buffer;
  // 64 equal bytes, so the data has long repetitions for the encoder to work with.
  for (int i = 0; i < 64; ++i) buffer.AppendBits(0xA5, 8);
  // The expected text comes from the encoder itself, so this test checks that the writer uses it,
  // not whether the encoding is right.
  const std::string expected = CompressedString(CompressedString::CapacityHint(buffer.GetBitCount())).Encode(buffer);
  ASSERT_FALSE(expected.empty());
  Store(generator).insert_or_assign("Data", rpParameter(true, &buffer));
  const std::string written =
      Capture(generator, dir + "/out.txt", [&] { Probe(generator).writeParameterToFile("Data"); });
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written[0], '@');
}

TEST_F(ParameterWrite, BitsWaitingForAFullByteAreWritten) {
  gadroBitBuffer buffer;
  // Three bits do not fill a byte, yet they must reach the output as one digit: 101 is 5.
  buffer.AppendBits(0x5, 3);  // 101, never flushed
  Store(generator).insert_or_assign("Odd", rpParameter(false, &buffer));
  const std::string written =
      Capture(generator, dir + "/out.txt", [&] { Probe(generator).writeParameterToFile("Odd"); });
  EXPECT_EQ(written, "5");
}
