// Array rows, lock pattern, FROM pages and NVM modules as SVF data statements.
#include <gtest/gtest.h>

#include "SvfTestSupport.h"
#include "svf/SvfHex.h"

namespace {

// A plain block whose 26-bit word i holds first + i.
gadroBitBuffer PlainBlock(int words, uint32_t first) {
  gadroBitBuffer block;
  for (int i = 0; i < words; ++i) AppendLsbFirst(block, first + static_cast<uint32_t>(i), 26);
  block.Flush();
  return block;
}

std::string PlainRowData(int tiles, uint32_t first) {
  std::string text = "SIR 8 TDI (89);\n";
  for (int i = 0; i < tiles * 8; ++i)
    text += "SDR 26 TDI (" + svfHex(first + static_cast<uint32_t>(i), 7) + ");\nRUNTEST IDLE 3 TCK;\n";
  return text;
}

const char* kIncrement = "! Address Increment \nSIR 8 TDI (87);\nSDR 2 TDI (3);\nRUNTEST IDLE 3 TCK;\n";
const char* kReset = "!Reset Address\nSIR 8 TDI (87);\nSDR 2 TDI (2);\nRUNTEST IDLE 3 TCK;\n";

class SvfArrayTest : public SvfTest {
 protected:
  void SetUpArray(int rows, int tiles) {
    svf.set("NumberOfMapRows", std::to_string(rows));
    svf.set("NumberOfSDTiles", std::to_string(tiles));
    svf.array.m_arrayData = PlainBlock(rows * tiles * 8, 0x100);
    svf.setBits("Data", &svf.array.m_arrayData, true);
  }
};

// Row counts on both sides of the batches a large die's rows are formatted in, and across several.
TEST_F(SvfArrayTest, PlainProgramShiftsRowsInBlockOrderLabelledDownwards) {
  for (int rows : {2, 32, 33, 64, 65, 200}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    SetUpArray(rows, 1);
    std::string expected = std::string("! ZLV_TE_TAG program_array\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n") + kReset +
                           "!Programming FPGA Array\n!Number of Rows " + std::to_string(rows) + "\n";
    for (int row = rows - 1; row >= 0; --row) {
      expected += "!Load FPGA Array data : Row " + std::to_string(row) + "\n" +
                  PlainRowData(1, 0x100 + 8 * static_cast<uint32_t>(rows - 1 - row)) + "!PROGRAM\nSIR 8 TDI (83);\n" +
                  "RUNTEST IDLE 3 TCK;\n" + Wait("4E-3") + kIncrement;
    }
    expected += "! ZLV_TE_TAG halt\n\n";
    EXPECT_EQ(Capture([&] { svf.programArray(); }), expected);
  }
}

// Each row of an encrypted block holds two 128-bit blocks per tile; row k (from the first written)
// starts at block 2 * tiles * k, whichever batch it falls in.
TEST_F(SvfArrayTest, EncryptedRowsOfManyBatchesTakeTheirOwnBlocks) {
  const int rows = 150;
  const int tiles = 2;
  svf.set("NumberOfMapRows", std::to_string(rows));
  svf.set("NumberOfSDTiles", std::to_string(tiles));
  for (uint32_t word = 0; word < static_cast<uint32_t>(rows * tiles * 8); ++word)
    AppendLsbFirst(svf.array.m_arrayData, 0xC0000000u | word, 32);
  svf.array.m_arrayData.Flush();
  svf.setBits("Data", &svf.array.m_arrayData, true);
  svf.security.m_encryptCore = true;
  for (bool verify : {false, true}) {
    const std::string text = Capture([&] { verify ? svf.verifyArray(true) : svf.programArray(); });
    std::size_t at = 0;
    for (int k = 0; k < rows; ++k) {
      const std::string label = "!Load FPGA Array data : Row " + std::to_string(rows - 1 - k) + "\n";
      at = text.find(label, at);
      ASSERT_NE(at, std::string::npos) << label;
      std::string row = "SIR 8 TDI (DF);\n";
      for (int block = 0; block < 2 * tiles; ++block) {
        const uint32_t first = static_cast<uint32_t>((2 * tiles * k + block) * 4);
        row += "SDR 128 TDI (" + svfHex(0xC0000000u | (first + 3), 8) + svfHex(0xC0000000u | (first + 2), 8) +
               svfHex(0xC0000000u | (first + 1), 8) + svfHex(0xC0000000u | first, 8) +
               ");\nRUNTEST IDLE 3 TCK;\nRUNTEST IDLE 1E-4 SEC;\n";
      }
      ASSERT_EQ(text.compare(at + label.size(), row.size(), row), 0) << label;
    }
    EXPECT_EQ(CountLines(text, "SIR 8 TDI (DF);"), rows);
  }
}

TEST_F(SvfArrayTest, ThreeRowsOfTwoTilesAndTheSecondRowStartsAtBit416) {
  SetUpArray(3, 2);
  ASSERT_EQ(svf.array.m_arrayData.GetBitCount(), 1248u);
  const std::string text = Capture([&] { svf.programArray(); });
  EXPECT_EQ(CountLines(text, "SIR 8 TDI (89);"), 3);
  EXPECT_EQ(CountLines(text, "!Load FPGA Array data : Row 2"), 1);
  EXPECT_EQ(CountLines(text, "!Load FPGA Array data : Row 0"), 1);
  const std::size_t row1 = text.find("!Load FPGA Array data : Row 1\n");
  ASSERT_NE(row1, std::string::npos);
  const std::string row1Start = "SIR 8 TDI (89);\nSDR 26 TDI (0000110);";  // word 16 starts at bit 416
  EXPECT_EQ(text.compare(row1 + 30, row1Start.size(), row1Start), 0);
}

TEST_F(SvfArrayTest, VerifyShiftsByFileKind) {
  SetUpArray(1, 1);
  const std::string steps = "SDR 2 TDI (3) TDO (0);";
  for (bool programFile : {true, false}) {
    const std::string text = Capture([&] { svf.verifyArray(programFile); });
    const std::string expected =
        std::string("! ZLV_TE_TAG verify_array\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n") + kReset +
        "!Verify FPGA Array\n!Number of Rows 1\n!Load FPGA Array data : Row 0\n" + PlainRowData(1, 0x100) +
        "! Verify0\nSIR 8 TDI (8D);\n" + (programFile ? "SDR 2 TDI (3);\n" : "SDR 2 TDI (0);\n") +
        "RUNTEST IDLE 3 TCK;\n" + Wait("1E-3") + "SIR 8 TDI (8D);\n" + steps + "\n! Verify1\nSIR 8 TDI (8E);\n" +
        (programFile ? "SDR 2 TDI (3);\n" : "SDR 2 TDI (0);\n") + "RUNTEST IDLE 3 TCK;\n" + Wait("1E-3") +
        "SIR 8 TDI (8E);\n" + steps + "\n" + kIncrement + "! ZLV_TE_TAG halt\n\n";
    EXPECT_EQ(text, expected) << programFile;
  }
}

TEST_F(SvfArrayTest, EncryptedRowsAre128BitBlocksHighWordFirst) {
  svf.set("NumberOfMapRows", "1");
  svf.set("NumberOfSDTiles", "1");
  const uint32_t words[8] = {0x11111111, 0x22222222, 0x33333333, 0x44444444,
                             0xA5A5A5A5, 0x5A5A5A5A, 0x01234567, 0x89ABCDEF};
  for (uint32_t w : words) AppendLsbFirst(svf.array.m_arrayData, w, 32);
  svf.setBits("Data", &svf.array.m_arrayData, true);
  svf.security.m_encryptCore = true;
  const std::string text = Capture([&] { svf.programArray(); });
  EXPECT_EQ(text.substr(0, text.find(kReset)),
            std::string("! ZLV_TE_TAG enc_program_array\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n") + kInitAes);
  EXPECT_NE(text.find("SIR 8 TDI (DF);\nSDR 128 TDI (44444444333333332222222211111111);\nRUNTEST IDLE 3 TCK;\n"
                      "RUNTEST IDLE 1E-4 SEC;\nSDR 128 TDI (89ABCDEF012345675A5A5A5AA5A5A5A5);\n"),
            std::string::npos)
      << text;
}

TEST_F(SvfArrayTest, ArrayDataSurviveTheStaplWrite) {
  SetUpArray(2, 1);
  svf.security.m_rlockPattern = PlainBlock(8, 0x3FFFFF8);
  svf.setBits("rlockPattern", &svf.security.m_rlockPattern);
  const auto all = [&] {
    svf.programArray();
    svf.verifyArray(true);
    svf.programRlock();
  };
  const std::string before = Capture(all);
  EXPECT_EQ(svf.writeToStapl("Data")[0], '@');  // the compressed array form
  EXPECT_FALSE(svf.writeToStapl("rlockPattern").empty());
  EXPECT_EQ(Capture(all), before);
  EXPECT_EQ(CountLines(before, "SDR 26 TDI (3FFFFFF);"), 1);  // all 26 bits set
  EXPECT_EQ(CountLines(before, "!Load FPGA Array data : Row 1"), 2);
}

TEST_F(SvfArrayTest, MissingCountsOrDataLeaveTheFixedLines) {
  svf.array.m_arrayData = PlainBlock(8, 1);
  svf.setBits("Data", &svf.array.m_arrayData, true);
  svf.set("NumberOfSDTiles", "1");
  const std::string noRows = Capture([&] { svf.programArray(); });
  EXPECT_EQ(noRows, std::string("! ZLV_TE_TAG program_array\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n") + kReset +
                        "!Programming FPGA Array\n! ZLV_TE_TAG halt\n\n");
  EXPECT_EQ(Capture([&] { svf.programRlock(); }),
            "! ZLV_TE_TAG Program Rlock\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n! ZLV_TE_TAG halt\n\n");
  svf.security.m_encryptCore = true;
  EXPECT_EQ(Capture([&] { svf.programRlock(); }),
            "! ZLV_TE_TAG Program Rlock\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n! ZLV_TE_TAG halt\n\n");
}

TEST_F(SvfArrayTest, LockProgrammingPlainAndEncrypted) {
  svf.set("NumberOfSDTiles", "1");
  svf.security.m_rlockPattern = PlainBlock(8, 0x20);
  svf.setBits("rlockPattern", &svf.security.m_rlockPattern);
  EXPECT_EQ(Capture([&] { svf.programRlock(); }),
            std::string("! ZLV_TE_TAG Program Rlock\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n!Load RLock data.\n") +
                PlainRowData(1, 0x20) + "!PROGRAM\nSIR 8 TDI (8C);\nRUNTEST IDLE 3 TCK;\n" + Wait("4E-3") +
                "! ZLV_TE_TAG halt\n\n");
  svf.security.m_encryptCore = true;
  const std::string enc = Capture([&] { svf.programRlock(); });
  EXPECT_NE(enc.find("RUNTEST IDLE 1E-4 SEC;\nSIR 8 TDI (8C);\nRUNTEST IDLE 3 TCK;\n!PROGRAM\n" + Wait("4E-3") +
                     "! ZLV_TE_TAG halt\n\n"),
            std::string::npos)
      << enc;
  EXPECT_EQ(CountLines(enc, "SIR 8 TDI (DF);"), 1);
}

// ---- FROM -------------------------------------------------------------------------------------

gadroBitBuffer Bytes(int count, int first) {
  gadroBitBuffer data;
  for (int i = 0; i < count; ++i) data.AppendByteLsbFirst(static_cast<unsigned char>(first + i));
  return data;
}

// Bytes first + 15 down to first of a Bytes(…, 0) buffer.
std::string Block(int first) {
  std::string text;
  for (int i = first + 15; i >= first; --i) text += svfHex(static_cast<uint32_t>(i), 2);
  return text;
}

class SvfFromTest : public SvfTest {};

TEST_F(SvfFromTest, PlainPagesZeroAndSevenFromTheEndOfTheEntry) {
  svf.set("FromAddressMask", "#10000001");
  svf.from.m_fromPages.push_back(Bytes(32, 0));
  std::string program = "! ZLV_TE_TAG program_from\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n";
  std::string verify = "! ZLV_TE_TAG verify_from\nENDIR IRPAUSE;\nENDDR DRPAUSE;\nENDIR IRPAUSE;\n";
  for (int page : {0, 7}) {
    const std::string data = Block(page == 0 ? 16 : 0);
    const std::string address = "! Shift FROM Address. Page " + std::to_string(page) + "\nSIR 8 TDI (9F);\nSDR 3 TDI (" +
                                std::to_string(page) + ");\n";
    program += address + "SIR 8 TDI (9B);\nSDR 128 TDI (" + data + ");\nRUNTEST IDLE 3 TCK;\n!Program\n" + Wait("4E-3");
    verify += address + "SIR 8 TDI (9C);\nSDR 128 TDI (" + data + ");\nRUNTEST IDLE 3 TCK;\n" + Wait("1E-3") +
              "SIR 8 TDI (9C);\nSDR 128 TDI (" + data +
              ")\n        TDO (00000000000000000000000000000003)\n        MASK (00000000000000000000000000000003);\n";
  }
  EXPECT_EQ(Capture([&] { svf.programFrom(); }), program + "! ZLV_TE_TAG halt\n\n");
  EXPECT_EQ(Capture([&] { svf.verifyFrom(); }), verify + "! ZLV_TE_TAG halt\n\n");
}

TEST_F(SvfFromTest, EncryptedPagesAreBlockPairsInAscendingOrder) {
  svf.set("FromAddressMask", "#00000110");  // pages 1 and 2
  svf.from.m_fromPages.push_back(Bytes(64, 0));
  svf.security.m_encryptFrom = true;
  std::string program = "! ZLV_TE_TAG enc_program_from\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n";
  std::string verify = "! ZLV_TE_TAG enc_verify_from\nENDIR IRPAUSE;\nENDDR DRPAUSE;\nENDIR IRPAUSE;\n";
  for (int b : {0, 32}) {
    program += std::string(kInitAes) + "SIR 8 TDI (A5);\nSDR 128 TDI (" + Block(b) +
               ");\nRUNTEST IDLE 3 TCK;\nRUNTEST IDLE 1E-4 SEC;\nSIR 8 TDI (A6);\nSDR 128 TDI (" + Block(b + 16) +
               ");\nRUNTEST IDLE 3 TCK;\n!Program\n" + Wait("4E-3");
    verify += std::string(kInitAes) + "SIR 8 TDI (A5);\nSDR 128 TDI (" + Block(b) +
              ");\nRUNTEST IDLE 3 TCK;\nRUNTEST IDLE 1E-3 SEC;\nSIR 8 TDI (9D);\nSDR 128 TDI (" + Block(b + 16) +
              ");\nRUNTEST IDLE 3 TCK;\n" + Wait("1E-3") +
              "SIR 8 TDI (9D);\nSDR 128 TDI (00000000000000000000000000000000)\n"
              "        TDO (00000000000000000000000000000003)\n        MASK (00000000000000000000000000000007);\n";
  }
  EXPECT_EQ(Capture([&] { svf.programFrom(); }), program + "! ZLV_TE_TAG halt\n\n");
  EXPECT_EQ(Capture([&] { svf.verifyFrom(); }), verify + "! ZLV_TE_TAG halt\n\n");
  DefSetVariable("DIE", "KP2T2F5");
  EXPECT_EQ(Capture([&] { svf.verifyFrom(); }), "");
}

TEST_F(SvfFromTest, EachFileOfASplitRunProgramsItsOwnImage) {
  svf.set("FromAddressMask", "#00000001");
  svf.from.m_fromPages.push_back(Bytes(16, 0));
  svf.from.m_fromPages.push_back(Bytes(16, 0x40));
  svf.fileImagesFrom(1);  // the second STAPL file of the run
  const std::string text = Capture([&] { svf.programFrom(); });
  EXPECT_NE(text.find("SDR 128 TDI (" + Block(0x40) + ");"), std::string::npos) << text;
  EXPECT_EQ(text.find("SDR 128 TDI (" + Block(0) + ");"), std::string::npos) << text;
}

TEST_F(SvfFromTest, EmptySelectionMissingMaskOrMissingData) {
  svf.set("FromAddressMask", "#00000000");
  svf.from.m_fromPages.push_back(Bytes(16, 0));
  EXPECT_EQ(Capture([&] { svf.verifyFrom(); }),
            "! ZLV_TE_TAG verify_from\nENDIR IRPAUSE;\nENDDR DRPAUSE;\nENDIR IRPAUSE;\n! ZLV_TE_TAG halt\n\n");
  SvfRecords noData;
  noData.set("FromAddressMask", "#11111111");
  EXPECT_EQ(noData.capture([&] { noData.verifyFrom(); }),
            "! ZLV_TE_TAG verify_from\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n! ZLV_TE_TAG halt\n\n");
}

TEST_F(SvfFromTest, EntryShorterThanTheMaskReadsZeros) {
  svf.set("FromAddressMask", "#00000011");
  svf.from.m_fromPages.push_back(Bytes(16, 0x10));
  const std::string text = Capture([&] { svf.programFrom(); });
  EXPECT_EQ(CountLines(text, "SDR 128 TDI (1F1E1D1C1B1A19181716151413121110);"), 1);
  EXPECT_EQ(CountLines(text, "SDR 128 TDI (00000000000000000000000000000000);"), 1);
}

// ---- NVM --------------------------------------------------------------------------------------

struct Partition {
  uint32_t address;
  uint32_t words;
  uint32_t protect;
};

// A plain module whose data word i of the module is first + i.
nvmModuleData PlainModule(const std::vector<Partition>& partitions, uint32_t first) {
  nvmModuleData module;
  uint32_t word = first;
  for (const Partition& p : partitions) {
    AppendLsbFirst(module.m_addrStream, p.address, 22);
    AppendLsbFirst(module.m_parSizeStream, p.words, 32);
    AppendLsbFirst(module.m_protectStream, p.protect, 3);
    for (uint32_t i = 0; i < p.words; ++i) AppendLsbFirst(module.m_dataStream, word++, 32);
  }
  module.m_addrStream.Flush();
  module.m_protectStream.Flush();
  module.m_numPartitions = static_cast<int32_t>(partitions.size());
  return module;
}

class SvfNvmTest : public SvfTest {};

TEST_F(SvfNvmTest, PlainPartitionOf64WordsAtAddress0x100) {
  svf.nvm.m_nvmModules.push_back(PlainModule({{0x100, 64, 5}}, 0x1000));
  const std::string text = Capture([&] { svf.programNvm(); });
  const std::string address = "SDR 35 TDI (000201000)";
  EXPECT_EQ(text.substr(0, text.find("SDR 32 TDI (")),
            "! ZLV_TE_TAG program_nvm_0\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n! ZLV_TE_TAG shift address\n"
            "SIR 8 TDI (B8);\n" + address + ";\nRUNTEST IDLE 3 TCK;\nRUNTEST IDLE 20E-6 SEC;\n" + address +
            " TDO (000000000) MASK (700000000);\n" + Wait("10E-3") + "! ZLV_TE_TAG shift data\nSIR 8 TDI (B9);\n");
  EXPECT_EQ(CountLines(text, "SIR 8 TDI (B9);"), 64);
  EXPECT_EQ(CountLines(text, "SDR 32 TDI (00001000);"), 1);
  EXPECT_EQ(CountLines(text, "SDR 32 TDI (0000103F);"), 1);
  const std::string program = "! ZLV_TE_TAG program data\nSIR 8 TDI (BA);\nSDR 5 TDI (14);\nRUNTEST IDLE 3 TCK;\n"
                              "RUNTEST IDLE 10000E-6 SEC;\nSDR 5 TDI (14) TDO (00) MASK (1C);\n" + Wait("10E-3");
  EXPECT_EQ(CountLines(text, "! ZLV_TE_TAG program data"), 2);
  EXPECT_NE(text.find("SDR 32 TDI (0000103F);\nRUNTEST IDLE 3 TCK;\n" + program + "! ZLV_TE_TAG halt\n\n"),
            std::string::npos);
}

TEST_F(SvfNvmTest, WordsAfterTheLastFullPageAreShiftedWithoutProgramStep) {
  svf.nvm.m_nvmModules.push_back(PlainModule({{0, 40, 0}, {0x200, 32, 7}}, 0));
  const std::string text = Capture([&] { svf.programNvm(); });
  EXPECT_EQ(CountLines(text, "SIR 8 TDI (B9);"), 72);
  EXPECT_EQ(CountLines(text, "SDR 5 TDI (00);"), 1);  // partition 0, after word 32
  EXPECT_EQ(CountLines(text, "SDR 5 TDI (1C);"), 1);  // partition 1 with code 7
  EXPECT_EQ(CountLines(text, "SDR 35 TDI (000401000);"), 1);
}

TEST_F(SvfNvmTest, EncryptedPartitionOf40WordsIsOnePage) {
  nvmModuleData module;
  AppendLsbFirst(module.m_parSizeStream, 40, 32);
  for (uint32_t i = 0; i < 16 * 4; ++i) AppendLsbFirst(module.m_encDataStream, i, 32);
  for (uint32_t w : {0xD0u, 0xD1u, 0xD2u, 0xD3u}) AppendLsbFirst(module.m_encProtectStream, w, 32);
  module.m_numPartitions = 1;
  svf.nvm.m_nvmModules.push_back(nvmModuleData());  // no partitions: no section
  svf.nvm.m_nvmModules.push_back(module);
  svf.security.m_programSecuredDev = true;
  const std::string text = Capture([&] { svf.programNvm(); });
  EXPECT_EQ(SectionNames(text), std::vector<std::string>{"program_nvm_enc_1"});
  EXPECT_EQ(text.substr(0, text.find("! ZLV_TE_TAG shift encrypted data")),
            "! ZLV_TE_TAG program_nvm_enc_1\nENDIR IRPAUSE;\nENDDR DRPAUSE;\nSIR 8 TDI (DD);\n"
            "RUNTEST IDLE 10E-6 SEC;\nSDR 128 TDI (00000000000000000000000000000000);\nRUNTEST IDLE 3 TCK;\n"
            "RUNTEST IDLE 12E-6 SEC;\n");
  EXPECT_EQ(CountLines(text, "SIR 8 TDI (0C);"), 16);
  EXPECT_EQ(CountLines(text, "SDR 128 TDI (00000003000000020000000100000000);"), 1);
  EXPECT_EQ(CountLines(text, "SDR 128 TDI (0000003F0000003E0000003D0000003C);"), 1);
  EXPECT_NE(text.find("! ZLV_TE_TAG program encrypted data\nSIR 8 TDI (0D);\n"
                      "SDR 128 TDI (000000D3000000D2000000D1000000D0);\nRUNTEST IDLE 3 TCK;\n"
                      "RUNTEST IDLE 10000E-6 SEC;\n" + Wait("10E-3") + "! ZLV_TE_TAG halt\n\n"),
            std::string::npos);
}

TEST_F(SvfNvmTest, VerifyReadsEveryModuleFromItsFirstWord) {
  svf.nvm.m_nvmModules.push_back(PlainModule({{0x10, 33, 0}}, 0x12345678));
  svf.nvm.m_nvmModules.push_back(PlainModule({{0x20, 1, 0}}, 0xCAFE0000));
  const std::string text = Capture([&] { svf.verifyNvm(); });
  EXPECT_EQ(SectionNames(text), std::vector<std::string>{"verify_nvm"});
  EXPECT_EQ(CountLines(text, "SDR 35 TDI (000000000) TDO (012345678) MASK (7FFFFFFFF);"), 1);
  EXPECT_EQ(CountLines(text, "SDR 35 TDI (000000000) TDO (0CAFE0000) MASK (7FFFFFFFF);"), 1);
  EXPECT_EQ(CountLines(text, "! ZLV_TE_TAG read data"), 34);
  EXPECT_EQ(CountLines(text, "RUNTEST IDLE 100 TCK;"), 4);  // one page boundary, before word 32
  EXPECT_NE(text.find("RUNTEST IDLE 100 TCK;\n! ZLV_TE_TAG read data\nSIR 8 TDI (B7);\n"
                      "SDR 35 TDI (000000000) TDO (012345698) MASK (7FFFFFFFF);\n"),
            std::string::npos);
  EXPECT_EQ(CountLines(text, "SDR 35 TDI (000041000);"), 1);  // the second module's address
}

// Each module is programmed in the one form its data were prepared in, whatever the secured-device
// flag says, and only plain modules are read back.
TEST_F(SvfNvmTest, ModulesWithDataInOneFormAreProgrammedInThatForm) {
  nvmModuleData encrypted;
  AppendLsbFirst(encrypted.m_parSizeStream, 32, 32);
  for (uint32_t i = 0; i < 16 * 4; ++i) AppendLsbFirst(encrypted.m_encDataStream, i + 1, 32);
  for (uint32_t i = 0; i < 4; ++i) AppendLsbFirst(encrypted.m_encProtectStream, 0xE0 + i, 32);
  encrypted.m_numPartitions = 1;
  svf.nvm.m_nvmModules.push_back(PlainModule({{0x100, 32, 1}}, 0x1000));
  svf.nvm.m_nvmModules.push_back(encrypted);
  for (bool secured : {true, false}) {
    svf.security.m_programSecuredDev = secured;
    const std::string text = Capture([&] { svf.programNvm(); });
    EXPECT_EQ(SectionNames(text), (std::vector<std::string>{"program_nvm_0", "program_nvm_enc_1"})) << secured;
    EXPECT_EQ(CountLines(text, "SDR 32 TDI (00001000);"), 1) << secured;
    EXPECT_EQ(CountLines(text, "SDR 128 TDI (00000004000000030000000200000001);"), 1) << secured;
  }
  const std::string verify = Capture([&] { svf.verifyNvm(); });
  EXPECT_EQ(CountLines(verify, "! ZLV_TE_TAG read data"), 32);  // the plain module only
}

TEST_F(SvfNvmTest, NoModulesLeaveTheVerifyFrame) {
  EXPECT_EQ(Capture([&] {
              svf.programNvm();
              svf.verifyNvm();
            }),
            "! ZLV_TE_TAG verify_nvm\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n! ZLV_TE_TAG halt\n\n");
}

}  // namespace
