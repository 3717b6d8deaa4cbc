#include <cstdlib>
#include <filesystem>

#include "TemplateTestSupport.h"
#include "output/OutputState.h"
#include "template/StaplAssembly.h"
#include "gadro/GadroParameterKeys.h"
#include "template/TemplateState.h"

using namespace template_test;
using GadroErrorCode::GadroError_t;

namespace {

uint16_t CrcOf(const std::string& text) {
  GadroGenerator::ccitt_crc crc;
  crc.compute_crc(text.data(), text.size());
  return crc.crc_value();
}

int CountOf(const std::string& text, const std::string& word) {
  int count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

class Assembly : public ::testing::Test {
 protected:
  void SetUp() override {
    DefResetAll();
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // 2023-11-14 UTC
    info.m_programName = "Gadro";
    info.m_programVersion = "8.4";
    info.m_inDeviceName = "ORV250";
    info.m_designName = "blinky";
    run.profile.m_deviceInfo = &info;
    run.templates.m_staplStandard = "JESD71";
    Use("small.xml", dir + "/design.stp");
  }
  void TearDown() override {
    DefResetAll();
    unsetenv("SOURCE_DATE_EPOCH");
  }

  void Use(const std::string& fixture, const std::string& output) {
    run.templates.m_algoTemplateFile = FixturePath(fixture);
    run.output.m_outputFileName = output;
  }
  void AddFromPages(int count, unsigned perFile) {
    record.m_fromFeature.m_fromPerFile = perFile;
    for (int i = 0; i < count; ++i) {
      gadroBitBuffer page;
      for (int b = 0; b < 16; ++b) page.AppendBits(static_cast<uint32_t>(0x10 * (i + 1) + b), 8);
      run.from.m_fromPages.push_back(page);
    }
  }

  std::string dir = ScratchDir();
  GadroDeviceInfo info;
  GadroParameterData record;
  WriteRecords run;
  gadroBitBuffer rlock = Bits({0xAB, 0x0C}, 12);
};

}  // namespace

TEST_F(Assembly, WholeFileMatchesTheReviewedOutput) {
  run.store.insert_or_assign("rlockPattern", rpParameter(false, &rlock));
  run.array.m_arrayData = Bits({0x01, 0x02, 0x03}, 24);
  ASSERT_EQ(run.WriteAlgoFile(record), GadroErrorCode::eSuccess);

  const std::string written = ReadWholeFile(dir + "/design.stp");
  EXPECT_EQ(written, ReadWholeFile(FixturePath("small.expected.stp")));
  // The CRC statement carries the CRC of everything before it.
  const std::size_t crcAt = written.rfind("CRC ");
  ASSERT_NE(crcAt, std::string::npos);
  char expected[8];
  std::snprintf(expected, sizeof expected, "%.4X", CrcOf(written.substr(0, crcAt)));
  EXPECT_EQ(written.substr(crcAt), std::string("CRC ") + expected + ";\n");
  EXPECT_EQ(run.Text("FileCRC"), expected);
  EXPECT_EQ(run.Text(gadroKey::kHexChecksum), "3262");
}

TEST_F(Assembly, FromPagesAreSplitOverNumberedFiles) {
  const struct {
    int pages;
    unsigned perFile;
    const char* output;
    std::vector<std::pair<std::string, int>> files;  // name, FROM blocks in it
  } cases[] = {
      {5, 2, "name.stp", {{"name_1.stp", 2}, {"name_2.stp", 2}, {"name_3.stp", 1}}},
      {5, 2, "name", {{"name_1.stp", 2}, {"name_2.stp", 2}, {"name_3.stp", 1}}},
      {5, 5, "name.stp", {{"name.stp", 5}}},
      {2, 1, "out.d/name", {{"out.d/name_1.stp", 1}, {"out.d/name_2.stp", 1}}},
  };
  for (const auto& c : cases) {
    WriteRecords fresh;
    fresh.profile.m_deviceInfo = &info;
    fresh.templates.m_staplStandard = "JESD71";
    fresh.templates.m_algoTemplateFile = FixturePath("split.xml");
    const std::string caseDir = dir + "/" + std::to_string(c.pages) + "_" + std::to_string(c.perFile) +
                                (std::string(c.output).find('.') == std::string::npos ? "_bare" : "");
    std::filesystem::create_directories(caseDir + "/out.d");
    fresh.output.m_outputFileName = caseDir + "/" + c.output;
    record.m_fromFeature.m_fromPerFile = c.perFile;
    for (int i = 0; i < c.pages; ++i)
      fresh.from.m_fromPages.push_back(Bits(std::vector<unsigned char>(16, 0x11), 128));

    ASSERT_EQ(fresh.WriteAlgoFile(record), GadroErrorCode::eSuccess) << c.output;
    std::size_t found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(caseDir)) found += entry.is_regular_file();
    EXPECT_EQ(found, c.files.size()) << c.output;
    for (const auto& [name, blocks] : c.files) {
      const std::string text = ReadWholeFile(caseDir + "/" + name);
      EXPECT_EQ(CountOf(text, "BOOLEAN FROM"), blocks) << name;
      // Each file has its own CRC.
      const std::size_t crcAt = text.rfind("CRC ");
      ASSERT_NE(crcAt, std::string::npos) << name;
      char crc[8];
      std::snprintf(crc, sizeof crc, "%.4X", CrcOf(text.substr(0, crcAt)));
      EXPECT_EQ(text.substr(crcAt + 4, 4), crc) << name;
    }
    EXPECT_EQ(fresh.output.m_outputFileName, caseDir + "/" + c.files.back().first);
    EXPECT_TRUE(fresh.from.m_fromFilePages.empty());
  }
}

TEST_F(Assembly, FailuresGiveTheirCodes) {
  const struct {
    const char* xml;
    GadroError_t code;
    const char* cause;  // what the message names besides the template file
  } cases[] = {
      {"<algo>\n<note>unclosed</algo>", GadroErrorCode::eTemplateParseError, "line 2"},
      {"<?xml version=\"1.\"?>", GadroErrorCode::eTemplateParseError, "cannot parse"},
      {"<algo><ecName>A</ecName><ecValue>1</ecValue></algo>", GadroErrorCode::eExitCodeError, "ecMessage"},
      {"<algo><parName>A</parName><parName>B</parName><parValue>1</parValue></algo>", GadroErrorCode::eParameterError,
       "parValue"},
  };
  for (const auto& c : cases) {
    WriteRecords fresh;
    fresh.profile.m_deviceInfo = &info;
    fresh.templates.m_staplStandard = "JESD71";
    fresh.templates.m_algoTemplateFile = WriteFile(dir + "/bad.xml", c.xml);
    fresh.output.m_outputFileName = dir + "/bad.stp";
    PrintCapture printed;
    EXPECT_EQ(fresh.WriteAlgoFile(record), c.code) << c.xml;
    EXPECT_FALSE(std::filesystem::exists(dir + "/bad.stp")) << c.xml;
    EXPECT_NE(printed.Text().find("\"" + dir + "/bad.xml\""), std::string::npos) << printed.Text();
    EXPECT_NE(printed.Text().find(c.cause), std::string::npos) << printed.Text();
  }
}

TEST_F(Assembly, TemplateReachingForAnExternalFileFailsWithoutReadingIt) {
  Use("external_entity.xml", dir + "/leak.stp");
  EXPECT_EQ(run.WriteAlgoFile(record), GadroErrorCode::eTemplateParseError);
  EXPECT_EQ(ReadWholeFile(dir + "/leak.stp").find("MARKER-7f3a"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir + "/leak.stp"));
}

TEST_F(Assembly, UnwritableOutputIsAnErrorNamingTheFile) {
  const std::string output = dir + "/no-such-folder/design.stp";
  Use("small.xml", output);
  PrintCapture printed;
  EXPECT_EQ(run.WriteAlgoFile(record), GadroErrorCode::eWriteAlgoFileError);
  EXPECT_NE(printed.Text().find(output), std::string::npos) << printed.Text();
}

TEST_F(Assembly, FromPagesWithZeroPagesPerFileAreRejectedBeforeWriting) {
  AddFromPages(3, 0);
  PrintCapture printed;
  EXPECT_EQ(run.WriteAlgoFile(record), GadroErrorCode::eWriteAlgoFileError);
  EXPECT_NE(printed.Text().find("0 FROM pages per file"), std::string::npos) << printed.Text();
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(Assembly, OtherStandardsGiveAnEmptyFile) {
  run.templates.m_staplStandard = "JESD32";
  ASSERT_EQ(run.WriteAlgoFile(record), GadroErrorCode::eSuccess);
  ASSERT_TRUE(std::filesystem::exists(dir + "/design.stp"));
  EXPECT_EQ(ReadWholeFile(dir + "/design.stp"), "");
}

TEST_F(Assembly, FileCrcIsStoredWithoutACrcSection) {
  Use("split.xml", dir + "/nocrc.stp");
  run.templates.m_algoTemplateFile = WriteFile(dir + "/nocrc.xml", "<algo><note>NOTE;<nl/></note></algo>");
  ASSERT_EQ(run.WriteAlgoFile(record), GadroErrorCode::eSuccess);
  char crc[8];
  std::snprintf(crc, sizeof crc, "%.4X", CrcOf("NOTE;\n"));
  EXPECT_EQ(ReadWholeFile(dir + "/nocrc.stp"), "NOTE;\n");
  EXPECT_EQ(run.Text("FileCRC"), crc);
}

// The section writers over records of their own: the sections in program order with their SMA
// flags, the CRC of the text written before the CRC sections into the file's store, and the first
// failing section ending the file.
TEST(Sections, ProgramOrderSmaFlagsAndTheFileCrc) {
  const std::string dir = ScratchDir();
  auto document = ParseText(dir, "<algo><procedure/><note/><Stapl_CRC/><data/><action/><note/><action/></algo>");
  gadroTemplateState templates;
  templates.m_staplStandard = "JESD71";
  gadroOutputState output;
  output.m_crc.compute_crc("AB", 2);
  ParameterMap fileStore;
  std::vector<std::string> written;
  std::string failAt;
  const gadroStaplWriter writer{*document, templates, output,
                                [&](std::vector<xercesc::DOMNode*>& nodes, bool smaFlag) {
                                  for (xercesc::DOMNode* node : nodes) {
                                    const std::string name = gadroTranscode(node->getNodeName());
                                    written.push_back(name + (smaFlag ? "+sma" : ""));
                                    if (name == failAt) return false;
                                  }
                                  return true;
                                },
                                true, &fileStore};
  ASSERT_TRUE(gadroWriteAlgoFile(writer));
  EXPECT_EQ(written, (std::vector<std::string>{"note", "note", "action+sma", "action+sma", "data", "procedure+sma",
                                               "Stapl_CRC"}));
  char crc[8];
  std::snprintf(crc, sizeof crc, "%.4X", CrcOf("AB"));
  EXPECT_EQ(fileStore.at("FileCRC").m_text, crc);

  for (const char* section : {"note", "action", "data", "procedure", "Stapl_CRC"}) {
    written.clear();
    failAt = section;
    EXPECT_FALSE(gadroWriteAlgoFile(writer)) << section;
    EXPECT_EQ(written.back().substr(0, failAt.size()), failAt) << section;
  }

  written.clear();
  templates.m_staplStandard = "JESD32";
  EXPECT_TRUE(gadroWriteAlgoFile(writer));
  EXPECT_TRUE(written.empty());
}
