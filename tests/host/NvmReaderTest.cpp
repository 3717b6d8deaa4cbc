#include <string>

#include "HostTestSupport.h"
#include "host/VeskNvm.h"

namespace {

std::string ZeroBytes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i % 64 == 63) ? "00\n" : "00 ";
  return text + "\n";
}

}  // namespace

class NvmReaderTest : public HostTest {};

TEST_F(NvmReaderTest, ReadsPartitionsInFileOrder) {
  const std::string path = WriteFile("m.nvm",
                                     "# two partitions\n"
                                     "PARTITION 0x100 5 1 0 1\n"
                                     "00 11 22   # comment\n"
                                     "\n"
                                     "aB FF\n"
                                     "END\n"
                                     "PARTITION 0 0 0 1 0\n"
                                     "END\n"
                                     "PARTITION 0xFFF00 1 0 0 0\n"
                                     "7e\n"
                                     "END\n");
  VeskNvmDataHandler handler;
  ASSERT_TRUE(handler.ReadNvmDataFile(path.c_str())) << handler.GetLastError();
  ASSERT_EQ(handler.GetNumOfNvmPartition(), 3);
  const VeskNvmPartitionInfo* first = handler.GetNvmPartitionInfo(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_address, 0x100);
  ASSERT_EQ(first->m_size, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->m_data), 5), std::string("\x00\x11\x22\xAB\xFF", 5));
  EXPECT_EQ(first->m_protect1, 1);
  EXPECT_EQ(first->m_protect2, 0);
  EXPECT_EQ(first->m_protect3, 1);
  const VeskNvmPartitionInfo* second = handler.GetNvmPartitionInfo(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->m_size, 0);
  EXPECT_EQ(second->m_protect2, 1);
  const VeskNvmPartitionInfo* third = handler.GetNvmPartitionInfo(2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->m_address, 0xFFF00);
  EXPECT_EQ(third->m_data[0], 0x7E);
  EXPECT_EQ(handler.GetNvmPartitionInfo(3), nullptr);
  EXPECT_EQ(handler.GetNvmPartitionInfo(-1), nullptr);

  // Data handed out is the handler's own: writing into it leaves a second reader unaffected.
  first->m_data[0] = 0x55;
  VeskNvmDataHandler again;
  ASSERT_TRUE(again.ReadNvmDataFile(path.c_str()));
  EXPECT_EQ(again.GetNvmPartitionInfo(0)->m_data[0], 0x00);
  EXPECT_TRUE(m_printed.empty()) << AllPrinted();
}

TEST_F(NvmReaderTest, RereadsAFileThatChanged) {
  const std::string path = WriteFile("m.nvm", "PARTITION 0 1 0 0 0\n01\nEND\n");
  VeskNvmDataHandler handler;
  ASSERT_TRUE(handler.ReadNvmDataFile(path.c_str()));
  WriteFile("m.nvm", "PARTITION 0 2 0 0 0\n02 03\nEND\n");
  ASSERT_TRUE(handler.ReadNvmDataFile(path.c_str()));
  ASSERT_EQ(handler.GetNumOfNvmPartition(), 1);
  EXPECT_EQ(handler.GetNvmPartitionInfo(0)->m_size, 2);
}

TEST_F(NvmReaderTest, MalformedFilesFailWithFileLineAndValue) {
  struct Case {
    std::string content;
    const char* expected;
  };
  const Case cases[] = {
      {"  00 11\n", ":1:3: data outside a partition"},
      {"PARTITION 0 2 0 0 0\n00 1G\nEND\n", ":2:5: bad data byte: 'G' is no hexadecimal digit"},
      {"PARTITION 0 2 0 0 0\n00 \x07\nEND\n", ":2:4: bad data byte: '\\x07' is no hexadecimal digit"},
      {"PARTITION 0 2 0 0 0\n001\nEND\n", ":2:3: bad data byte: more than two hexadecimal digits"},
      {"PARTITION 0 2 0 0 0\n00 1\nEND\n", ":2:5: bad data byte: one hexadecimal digit, a byte is two"},
      {"PARTITION 0 0 0 0 0\nEND 0\n", ":2:5: text after END"},
      {"PARTITION 0 1 0 0 0\n00 11\nEND\n", ":2: more data bytes than the size 1 of the partition at line 1"},
      {"PARTITION 0 3 0 0 0\n00\nEND\n", ":3: the partition at line 1 holds 1 data bytes, its size is 3"},
      {"PARTITION 0 1 0 0 0\n00\n", ":2: missing END of the partition at line 1"},
      {"PARTITION 0 1 0 0 0\nPARTITION 0x100 1 0 0 0\n", ":2: PARTITION before the END of the partition at line 1"},
      {"END\n", ":1: END without PARTITION"},
      {"PARTITION 0x100000 0 0 0 0\nEND\n", ":1:11: bad address (a number from 0 to 0xFFF00)"},
      {"PARTITION -1 0 0 0 0\nEND\n", ":1:11: bad address (a number from 0 to 0xFFF00)"},
      {"PARTITION 0 524289 0 0 0\nEND\n", ":1:13: bad size (a number from 0 to 524288 bytes)"},
      {"PARTITION 0 99999999999999999999 0 0 0\nEND\n", ":1:13: bad size (a number from 0 to 524288 bytes)"},
      {"PARTITION 0 0 0 2 0\nEND\n", ":1:17: bad protection flag (0 or 1)"},
      {"PARTITION 0 0 0 0\nEND\n",
       ":1:1: PARTITION needs <address> <size> <protect1> <protect2> <protect3>; the line has 4 fields after PARTITION"},
      // The device takes an NVM page only at its first address.
      {"PARTITION 0x10 1 0 0 0\n00\nEND\n", ":1:11: address 0x10 is not on a page: a page starts at a multiple of 0x100"},
      {"PARTITION 0x7F 1 0 0 0\n00\nEND\n", ":1:11: address 0x7F is not on a page"},
      // Past the module's last page the address would reach into the next module, or past the device.
      {"PARTITION 0xFFF00 129 0 0 0\n" + ZeroBytes(129) + "END\n",
       ":1: the partition at 0xFFF00 of 129 bytes runs past the module's last page (0xFFF00): its pages end at 0x1000FF"},
      {"PARTITION 0 524288 0 0 0\n" + ZeroBytes(524288) + "END\nPARTITION 0x100 1 0 0 0\nEND\n",
       ":8196: the partitions hold 524289 bytes in all, more than 524288"},
      // Pages are whole: 200 bytes at 0 take the page at 0x100 too.
      {"PARTITION 0 200 0 0 0\n" + ZeroBytes(200) + "END\nPARTITION 0x100 1 0 0 0\n00\nEND\n",
       ":7: the partition at address 0x100 shares a page with the partition at line 1"},
      {"PARTITION 0x100 1 0 0 0\n00\nEND\nPARTITION 0 129 0 0 0\n" + ZeroBytes(129) + "END\n",
       ":4: the partition at address 0x0 shares a page with the partition at line 1"},
      // An instance without data would vanish from the programs.
      {"", ":1: no partition in the file"},
      {"# nothing yet\n\n", ":2: no partition in the file"},
      {"PARTITION 0 0 0 0 0\nEND\nPARTITION 0x100 0 1 0 0\nEND\n", ":4: no data: every partition of the file is empty"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 80));
    m_printed.clear();
    const std::string path = WriteFile("bad" + std::to_string(index++) + ".nvm", c.content);
    VeskNvmDataHandler handler;
    EXPECT_FALSE(handler.ReadNvmDataFile(path.c_str()));
    EXPECT_EQ(handler.GetNumOfNvmPartition(), 0);
    EXPECT_NE(handler.GetLastError().find(path + c.expected), std::string::npos) << handler.GetLastError();
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_EQ(m_printed[0], handler.GetLastError() + "\n");
  }
  VeskNvmDataHandler handler;
  EXPECT_FALSE(handler.ReadNvmDataFile((Dir() + "/absent.nvm").c_str()));
  EXPECT_NE(handler.GetLastError().find("absent.nvm: cannot open"), std::string::npos);
  EXPECT_FALSE(handler.ReadNvmDataFile(""));
}

// A module's whole address space: 4096 pages of 128 bytes.
TEST_F(NvmReaderTest, ReadsTheLargestPartition) {
  constexpr int kBytes = 524288;
  std::string content = "PARTITION 0 524288 1 1 1\n";
  content.reserve(content.size() + kBytes * 3 + kBytes / 32);
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < kBytes; ++i) {
    content += kHex[(i >> 4) & 15];
    content += kHex[i & 15];
    content += (i % 32 == 31) ? '\n' : ' ';
  }
  content += "END\n";
  VeskNvmDataHandler handler;
  ASSERT_TRUE(handler.ReadNvmDataFile(WriteFile("big.nvm", content).c_str())) << handler.GetLastError();
  const VeskNvmPartitionInfo* info = handler.GetNvmPartitionInfo(0);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->m_size, kBytes);
  EXPECT_EQ(info->m_data[0x1234], 0x34);
  EXPECT_EQ(info->m_data[kBytes - 1], 0xFF);
}
