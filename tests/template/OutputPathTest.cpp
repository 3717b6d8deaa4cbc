/*
 * Checks the last step of output, where writeParameterToFile looks up a stored parameter, writes
 * its text and adds the same characters to the generator's running CRC. Values are put straight
 * into the store as pointers to local buffers, so each buffer must outlive the capture. The cases
 * cover plain hex, the compressed form, a missing name and a bit count that does not fill a byte.
 */
#include "TemplateTestSupport.h"
#include "template/CompressedString.h"

using namespace template_test;
using Probe = GadroGeneratorProbe;

namespace {

uint16_t CrcOf(const std::string& text) {
  ccitt_crc crc;
  crc.compute_crc(text.data(), text.size());
  return crc.crc_value();
}

}  // namespace

class ParameterWrite : public ::testing::Test {
 protected:
  std::string dir = ScratchDir();
  GadroGenerator generator;
};

TEST_F(ParameterWrite, BitValueKeepsItsFirstTextBesideItsBitsAndFeedsTheCrc) {
  // The first byte is the least significant: AB and 0C over 12 bits make 0xCAB, written as three
  // digits with the highest first.
  gadroBitBuffer buffer = Bits({0xAB, 0x0C}, 12);
  Store(generator).insert_or_assign("Pattern", rpParameter(false, &buffer));
  const std::string written = Capture(generator, dir + "/out.txt", [&] {
    Probe(generator).writeParameterToFile("Pattern");
    buffer.AppendBits(0xFFFF, 16);  // the second write must not read the buffer again
    Probe(generator).writeParameterToFile("Pattern");
    Probe(generator).writeParameterToFile("Missing");
  });
  EXPECT_EQ(written, "CABCAB?Missing?");
  // The CRC covers both copies and the question-mark text of the missing name, exactly as they
  // stand in the file.
  EXPECT_EQ(Probe(generator).crc().crc_value(), CrcOf("CABCAB?Missing?"));
  const rpParameter& stored = Store(generator).at("Pattern");
  EXPECT_EQ(stored.m_isBuffer, 1);
  EXPECT_EQ(stored.m_buffer, &buffer);
  EXPECT_EQ(stored.m_text, "CAB");
}

TEST_F(ParameterWrite, CompressedValueUsesTheCompressedArrayForm) {
  gadroBitBuffer buffer;
  for (int i = 0; i < 64; ++i) buffer.AppendBits(0xA5, 8);
  const std::string expected = CompressedString(CompressedString::CapacityHint(buffer.GetBitCount())).Encode(buffer);
  // Keeps the comparison below from passing on two empty strings.
  ASSERT_FALSE(expected.empty());
  Store(generator).insert_or_assign("Data", rpParameter(true, &buffer));
  const std::string written =
      Capture(generator, dir + "/out.txt", [&] { Probe(generator).writeParameterToFile("Data"); });
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written[0], '@');
}

TEST_F(ParameterWrite, BitsWaitingForAFullByteAreWritten) {
  gadroBitBuffer buffer;
  buffer.AppendBits(0x5, 3);  // 101, never flushed
  Store(generator).insert_or_assign("Odd", rpParameter(false, &buffer));
  const std::string written =
      Capture(generator, dir + "/out.txt", [&] { Probe(generator).writeParameterToFile("Odd"); });
  // Three bits still take one hex digit, and 101 is 5.
  EXPECT_EQ(written, "5");
}
