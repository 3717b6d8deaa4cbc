#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "host/YxelSection.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

int CollectRecord(void* context, int fieldCount, char** fields) {
  auto* records = static_cast<Records*>(context);
  records->emplace_back(fields, fields + fieldCount);
  fields[0][0] = '!';  // a callback may scribble on its fields; the next read must not see it
  return 0;
}

int RejectSecondRecord(void* context, int, char**) {
  int* seen = static_cast<int*>(context);
  return ++*seen == 2 ? YxelErrFunc(77, "loader.cpp") : 0;
}

}  // namespace

class SectionReaderTest : public HostTest {
 protected:
  Records Read(const char* section, int expectedResult = 0) {
    Records records;
    EXPECT_EQ(YxelReadSection(section, CollectRecord, &records), expectedResult) << section;
    return records;
  }
};

TEST_F(SectionReaderTest, DeliversRecordsWithQuotesEscapesAndComments) {
  DefSetVariable("DEVICE_DATA_FILE", WriteFile("d.ddf",
                                               "# device data\n"
                                               "[DEVICE_PROG_INFO]\r\n"
                                               "IDCODE 0F8071CF   # trailing\n"
                                               "\n"
                                               "DeviceNote \"a field with blanks\"\n"
                                               "Escapes \"say \\\"hi\\\" \\\\ # not a comment\"\n"
                                               "Empty \"\"\n"
                                               "\t[PRG_TEMPLATE]  # header comment\n"
                                               "JESD71\ttemplates/orvane.xml\n"
                                               "[VERSION_MAPPING]\n"));
  const Records info = Read("DEVICE_PROG_INFO");
  const Records expected = {{"IDCODE", "0F8071CF"},
                            {"DeviceNote", "a field with blanks"},
                            {"Escapes", "say \"hi\" \\ # not a comment"},
                            {"Empty", ""}};
  EXPECT_EQ(info, expected);
  EXPECT_EQ(Read("DEVICE_PROG_INFO"), expected);  // the cached file is unchanged by the callback
  EXPECT_EQ(Read("PRG_TEMPLATE"), (Records{{"JESD71", "templates/orvane.xml"}}));
  EXPECT_TRUE(Read("VERSION_MAPPING").empty());
  EXPECT_TRUE(Read("DEVICE_BSR_INFO", 1).empty());
  EXPECT_TRUE(m_printed.empty()) << AllPrinted();
}

TEST_F(SectionReaderTest, FindsTheFileOfTheCurrentDieIncludingTableNine) {
  DefSetVariable("ZELVO_SW_ROOTDIR", Dir());
  WriteFile("ddf/BASE.ddf", "[DEVICE_PROG_INFO]\nWho base\n");
  WriteFile("ddf/CHAIN.ddf", "[DEVICE_PROG_INFO]\nWho chain\n");
  DefSetVariable("DIE", "BASE");
  EXPECT_EQ(Read("DEVICE_PROG_INFO"), (Records{{"Who", "base"}}));
  DefLoadTable(9, "DIE", "CHAIN");
  EXPECT_EQ(Read("DEVICE_PROG_INFO"), (Records{{"Who", "chain"}}));
  DefUnloadTable(9, "DIE");
  DefSetVariable("DIE", "NONE");
  Read("DEVICE_PROG_INFO", 1);
  EXPECT_NE(AllPrinted().find("ddf/NONE.ddf: cannot open"), std::string::npos) << AllPrinted();
}

TEST_F(SectionReaderTest, KeepsTheParsedFileUntilKilled) {
  const std::string path = WriteFile("d.ddf", "[DEVICE_PROG_INFO]\nVersion old\n");
  DefSetVariable("DEVICE_DATA_FILE", path);
  EXPECT_EQ(Read("DEVICE_PROG_INFO"), (Records{{"Version", "old"}}));
  WriteFile("d.ddf", "[DEVICE_PROG_INFO]\nVersion newer\n");
  EXPECT_EQ(Read("DEVICE_PROG_INFO"), (Records{{"Version", "old"}}));
  YxelKill();
  EXPECT_EQ(Read("DEVICE_PROG_INFO"), (Records{{"Version", "newer"}}));
}

TEST_F(SectionReaderTest, RejectedRecordStopsTheReadAndNamesItsLine) {
  DefSetVariable("DEVICE_DATA_FILE", WriteFile("d.ddf", "[DEVICE_PROG_INFO]\nA 1\nB 2 3\nC 4\n"));
  int seen = 0;
  EXPECT_NE(YxelReadSection("DEVICE_PROG_INFO", RejectSecondRecord, &seen), 0);
  EXPECT_EQ(seen, 2);
  ASSERT_EQ(m_printed.size(), 1u);
  EXPECT_NE(m_printed[0].find("d.ddf:3: record rejected in section [DEVICE_PROG_INFO]: 3 fields"), std::string::npos)
      << m_printed[0];
  EXPECT_EQ(m_printed[0].find("B 2 3"), std::string::npos) << "the record's text is shown: " << m_printed[0];
  EXPECT_NE(m_printed[0].find("loader.cpp:77"), std::string::npos);
}

TEST_F(SectionReaderTest, MalformedFilesFailEveryReadWithFileAndLine) {
  struct Case {
    const char* content;
    const char* expected;
  };
  const Case cases[] = {
      {"# lead\n  IDCODE 1\n[DEVICE_PROG_INFO]\n", ":2:3: record before any section header"},
      {"[DEVICE_PROG_INFO]\nNote \"open\n", ":2:1: unterminated quote opened at column 6"},
      {"[DEVICE_PROG_INFO]\n[PRG_TEMPLATE]\n[DEVICE_PROG_INFO]\n",
       ":3:1: repeated section: the section of this name starts at line 1"},
      {"[DEVICE_PROG_INFO\n", ":1:1: malformed section header: no ] after the ["},
      {"[]\n", ":1:1: malformed section name: an empty name"},
      {" [ DEVICE\x1B[2J ]\n", ":1:10: malformed section name: '\\x1B' in a name"},
      {"[DEVICE PROG]\n", ":1:8: malformed section name: ' ' in a name"},
      {"[DEVICE_PROG_INFO] extra\n", ":1:1: malformed section header: text after the ]"},
      // The library would program the second and the command list the first.
      {"[DEVICE_PROG_INFO]\nIDCODE 0F8071CF\nRowBits 832\n\tIDCODE 0F8071CE\n",
       ":4:2: [DEVICE_PROG_INFO] gives the name of this record at line 2 already"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    m_printed.clear();
    const std::string path = WriteFile("bad" + std::to_string(index++) + ".ddf", c.content);
    DefSetVariable("DEVICE_DATA_FILE", path);
    Read("DEVICE_PROG_INFO", 1);
    Read("PRG_TEMPLATE", 1);
    ASSERT_EQ(m_printed.size(), 2u);
    EXPECT_NE(m_printed[0].find(path + c.expected), std::string::npos) << m_printed[0];
    EXPECT_EQ(m_printed[0], m_printed[1]);
  }
}

TEST_F(SectionReaderTest, ReadsALargeFile) {
  std::string content = "[DEVICE_BSR_INFO]\n";
  constexpr int kRecords = 200000;
  for (int i = 0; i < kRecords; ++i) content += "AnalogBSR x " + std::to_string(i) + "\n";
  DefSetVariable("DEVICE_DATA_FILE", WriteFile("big.ddf", content));
  const Records records = Read("DEVICE_BSR_INFO");
  ASSERT_EQ(records.size(), static_cast<size_t>(kRecords));
  EXPECT_EQ(records.back(), (std::vector<std::string>{"AnalogBSR", "x", std::to_string(kRecords - 1)}));
}
