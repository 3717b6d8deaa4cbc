#include <cstring>

#include "HostTestSupport.h"
#include "host/DefConfig.h"

class ConfigTest : public HostTest {};

TEST_F(ConfigTest, TableNineHidesTheBaseTableUntilUnloaded) {
  DefSetVariable("DIE", "BASE_DIE");
  DefLoadTable(9, "DIE", "CHAIN_DIE");
  EXPECT_STREQ(DefGetFL("DIE", "a.cpp", 1), "CHAIN_DIE");
  DefUnloadTable(9, "DIE");
  EXPECT_STREQ(DefGetFL("DIE", "a.cpp", 2), "BASE_DIE");
  DefRemoveVariable("DIE");
  EXPECT_EQ(DefGetFL("DIE", "a.cpp", 3), nullptr);
}

TEST_F(ConfigTest, EveryLookupRecordsItsCaller) {
  DefSetVariable("FAM_MKT", "KORVAS");
  char buffer[16];
  std::string value;
  DefGetFL("FAM_MKT", "first.cpp", 10);
  DefGetStrFL("MISSING", buffer, sizeof buffer, "second.cpp", 20);
  DefGetStringFL("FAM_MKT", value, "third.cpp", 30);
  const auto& trace = DefLookupTrace();
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0].name, "FAM_MKT");
  EXPECT_EQ(trace[0].sourceFile, "first.cpp");
  EXPECT_EQ(trace[0].sourceLine, 10);
  EXPECT_EQ(trace[1].name, "MISSING");
  EXPECT_EQ(trace[1].sourceFile, "second.cpp");
  EXPECT_EQ(trace[2].sourceLine, 30);
  DefClearLookupTrace();
  EXPECT_TRUE(DefLookupTrace().empty());
}

TEST_F(ConfigTest, GetStrTruncatesWithinTheBufferAndReportsAbsence) {
  DefSetVariable("LONG", "0123456789");
  char buffer[8];
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(DefGetStrFL("LONG", buffer, 5, __FILE__, __LINE__), 0);
  EXPECT_STREQ(buffer, "0123");
  EXPECT_EQ(buffer[5], 'X');  // nothing written past the stated size
  EXPECT_EQ(DefGetStrFL("LONG", buffer, 1, __FILE__, __LINE__), 0);
  EXPECT_STREQ(buffer, "");

  std::strcpy(buffer, "keep");
  EXPECT_NE(DefGetStrFL("ABSENT", buffer, sizeof buffer, __FILE__, __LINE__), 0);
  EXPECT_STREQ(buffer, "keep");
  std::string value = "prior";
  EXPECT_NE(DefGetStringFL("ABSENT", value, __FILE__, __LINE__), 0);
  EXPECT_EQ(value, "prior");
}

TEST_F(ConfigTest, SettingsFileSetsVariablesAndOptions) {
  const std::string path = WriteFile("job.settings",
                                     "# design settings\n"
                                     "DIE = D250   \n"
                                     "  PACKAGE=FG256 # trailing comment\n"
                                     "NOTE = \"two  blanks # kept\"\r\n"
                                     "EMPTY =\n"
                                     "OPTIONS = SVF VERIFICATION\n"
                                     "OPTIONS = HIGH_SECURITY_FLOW\n");
  std::string error;
  ASSERT_TRUE(DefLoadSettingsFile(path, error)) << error;
  EXPECT_STREQ(DefGetFL("DIE", __FILE__, __LINE__), "D250");
  EXPECT_STREQ(DefGetFL("PACKAGE", __FILE__, __LINE__), "FG256");
  EXPECT_STREQ(DefGetFL("NOTE", __FILE__, __LINE__), "two  blanks # kept");
  EXPECT_STREQ(DefGetFL("EMPTY", __FILE__, __LINE__), "");
  EXPECT_TRUE(DefIsOptSupported("SVF"));
  EXPECT_TRUE(DefIsOptSupported("VERIFICATION"));
  EXPECT_TRUE(DefIsOptSupported("HIGH_SECURITY_FLOW"));
  EXPECT_FALSE(DefIsOptSupported("CORE_INSTANTIATION"));
  EXPECT_EQ(DefGetFL("OPTIONS", __FILE__, __LINE__), nullptr);
}

TEST_F(ConfigTest, MalformedSettingsNameFileAndLineAndChangeNothing) {
  struct Case {
    const char* content;
    const char* expected;
  };
  const Case cases[] = {
      {"DIE = A\n  no equals sign\n", ":2:3: expected NAME = value"},
      {"= value\n", ":1:1: no variable name before the ="},
      {"TWO WORDS = x\n", ":1:4: bad variable name: ' ' in a name"},
      {"\tNA\"ME = x\n", ":1:4: bad variable name: '\"' in a name"},
      {"\n\nNOTE = \"open\n", ":3: unterminated quote opened at column 8"},
      {"NOTE = \"a\" tail\n", ":1: text after the quoted value at column 12"},
      {"NOTE = \"a\"tail\n", ":1: text after the quoted value at column 11"},
      {"NOTE = \"a\"\"b\"\n", ":1: text after the quoted value at column 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    DefResetAll();
    const std::string path = WriteFile("bad.settings", c.content);
    std::string error;
    EXPECT_FALSE(DefLoadSettingsFile(path, error));
    EXPECT_NE(error.find(path + c.expected), std::string::npos) << error;
    EXPECT_EQ(DefGetFL("DIE", __FILE__, __LINE__), nullptr);
  }
  std::string error;
  EXPECT_FALSE(DefLoadSettingsFile(Dir() + "/absent.settings", error));
  EXPECT_NE(error.find("absent.settings"), std::string::npos);
}
