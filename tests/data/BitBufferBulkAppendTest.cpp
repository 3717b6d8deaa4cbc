#include <gtest/gtest.h>

#include <vector>

#include "data/gadroBitBuffer.h"

namespace {

// The bulk append must leave the buffer as the byte-by-byte append does, whatever number of
// bits waits for a full byte before it.
TEST(BitBufferBulkAppend, MatchesTheByteByByteAppendAfterAnyWaitingBits) {
  const std::vector<unsigned char> bytes = {0x01, 0x80, 0xA5, 0x3C, 0xFF, 0x00, 0x7E, 0x96, 0x12};
  for (int waiting = 0; waiting < 8; ++waiting) {
    for (size_t count : {size_t{0}, size_t{1}, bytes.size()}) {
      SCOPED_TRACE(testing::Message() << waiting << " bits waiting, " << count << " bytes");
      gadroBitBuffer bulk;
      gadroBitBuffer oneByOne;
      for (int bit = 0; bit < waiting; ++bit) {
        bulk.AppendBit(bit % 3 == 0);
        oneByOne.AppendBit(bit % 3 == 0);
      }
      bulk.AppendBytesLsbFirst(bytes.data(), count);
      for (size_t i = 0; i < count; ++i) oneByOne.AppendByteLsbFirst(bytes[i]);
      EXPECT_EQ(bulk.GetBitCount(), oneByOne.GetBitCount());
      EXPECT_EQ(bulk.GetBytes(), oneByOne.GetBytes());
      bulk.Flush();
      oneByOne.Flush();
      EXPECT_EQ(bulk.GetBytes(), oneByOne.GetBytes());
    }
  }
}

TEST(BitBufferBulkAppend, KeepsTheBytesAsTheyAreWithNoBitsWaiting) {
  const std::vector<unsigned char> bytes = {0x01, 0x80, 0xC3};
  gadroBitBuffer buffer;
  buffer.AppendBytesLsbFirst(bytes.data(), bytes.size());
  EXPECT_EQ(buffer.GetBytes(), bytes);
  EXPECT_EQ(buffer.GetBitCount(), 24u);
  EXPECT_EQ(buffer.ReadBits(8, 0), 0x001u);   // bit 0 of the first byte is stream bit 0
  EXPECT_EQ(buffer.ReadBits(15, 15), 1u);     // bit 7 of the second byte
}

}  // namespace
