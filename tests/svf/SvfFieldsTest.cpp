// The computed fields of the SVF statements: hexadecimal text, erase word, ULOCK register, user row.
#include <gtest/gtest.h>

#include "SvfTestSupport.h"
#include "svf/SvfHex.h"

namespace {

// Digits above the requested count are dropped, as 0xABCDEF12 in 4 digits gives "EF12", and
// missing ones are filled with zeros. The 11-digit case asks for more than the eight digits a
// uint32_t holds; shifting such a value by 32 or more would be undefined, so the extra digits need
// separate care.
TEST(SvfHex, WritesExactlyTheDigitCountMostSignificantFirst) {
  struct Case {
    uint32_t value;
    int digits;
    const char* expected;
  };
  const Case cases[] = {
      {0x2F, 2, "2F"},         {0x4001, 6, "004001"},         {0xFFFFFFFF, 11, "000FFFFFFFF"},
      {0xABCDEF12, 4, "EF12"}, {0xabcdef, 6, "ABCDEF"},       {0, 0, ""},
      {0x3FFFFFF, 7, "3FFFFFF"}, {0x80000000, 8, "80000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(svfHex(c.value, c.digits), c.expected) << c.value << "/" << c.digits;
}

class SvfEraseTest : public SvfTest {};

// Bit 14 is set in every word, array data adds bit 0, a pass key adds bits 1 to 3, and page k adds
// bit 15 + k. With both and pages 0 and 1 that is 0x4000 + 0x1 + 0xE + 0x18000 = 0x1C00F. The mask
// is read from the left starting at page 7, so "#111" selects pages 7, 6 and 5.
TEST_F(SvfEraseTest, EraseWordFromPassKeyArrayDataAndPageMask) {
  struct Case {
    bool passKey;
    bool data;
    const char* mask;  // nullptr: no "FromAddressMask"
    const char* statement;
  };
  const Case cases[] = {
      {false, false, "#00000000", "SDR 23 TDI (004000);"},
      {true, true, "#00000011", "SDR 23 TDI (01C00F);"},
      {false, true, nullptr, "SDR 23 TDI (004001);"},
      {true, false, nullptr, "SDR 23 TDI (00400E);"},
      {false, false, "#10000000", "SDR 23 TDI (404000);"},  // page 7 is bit 22
      {false, false, "#1x0y0001", "SDR 23 TDI (40C000);"},  // only "1" selects a page
      {false, false, "#111", "SDR 23 TDI (704000);"},       // a short mask selects no more
  };
  const unsigned char key[16] = {1};
  for (const Case& c : cases) {
    // Fresh records for each case, so that a key, data or mask from an earlier case cannot add
    // bits.
    SvfRecords p;
    if (c.passKey) p.security.m_passKey = KeyBlockBytes(key);
    // No bit is appended to the buffer: registering "Data" is enough to set bit 0, whatever its
    // length.
    if (c.data) p.setBits("Data", &p.array.m_arrayData, true);
    if (c.mask != nullptr) p.set("FromAddressMask", c.mask);
    const std::string text = p.capture([&] { p.erase(); });
    EXPECT_EQ(CountLines(text, c.statement), 1) << text;
  }
}

TEST_F(SvfEraseTest, WholeSectionAndTheDieDecidesTheWait) {
  const std::string expected = std::string("! ZLV_TE_TAG erase\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n!Erase\nSIR 8 TDI (85);\n") +
                               "SDR 23 TDI (004000);\nRUNTEST IDLE 3 TCK;\n" + Wait("25") + "! ZLV_TE_TAG halt\n\n";
  EXPECT_EQ(Capture([&] { svf.erase(); }), expected);

  DefSetVariable("DIE", "KQ3T3F8");
  DefSetOption("VERIFICATION", true);  // the wait depends on the die alone
  EXPECT_EQ(CountLines(Capture([&] { svf.erase(); }), "RUNTEST IDLE 110 SEC;"), 1);
  // One character more than the special die's name brings back the 25 second wait, so the name is
  // compared whole and not as a prefix.
  DefSetVariable("DIE", "KQ3T3F8X");
  EXPECT_EQ(CountLines(Capture([&] { svf.erase(); }), "RUNTEST IDLE 25 SEC;"), 1);
}

class SvfUlockTest : public SvfTest {};

// The user code sits above the lock bits: 32 + 12 bits make 44, and 32 + 24 make 56 for KORVAS.
// Either is wider than 32 bits, so the all-ones cases would show a lost upper part. The leftmost
// lock character is the highest bit, so "101" at the end gives 5. In "1G" the 1 moves up one
// digit, giving 00000010.
TEST_F(SvfUlockTest, RegisterIsUserCodeFollowedByLockBitsIn64Bits) {
  struct Case {
    const char* usercode;  // nullptr: absent
    const char* ulock;     // nullptr: absent
    bool korvas;
    const char* statement;
  };
  // The cases keep pointers into this string, so it must outlive the table.
  const std::string ones24 = "#" + std::string(24, '1');
  const Case cases[] = {
      {"12345678", "#000000000000", false, "SDR 44 TDI (12345678000);"},
      {"FFFFFFFF", "#111111111111", false, "SDR 44 TDI (FFFFFFFFFFF);"},
      {"abcdef01", "#000000000101", false, "SDR 44 TDI (ABCDEF01005);"},
      {"1G", "#000000000001", false, "SDR 44 TDI (00000010001);"},  // "G" counts 0 but shifts
      {nullptr, nullptr, false, "SDR 44 TDI (00000000000);"},
      {"12345678", ones24.c_str(), true, "SDR 56 TDI (12345678FFFFFF);"},
      {"FFFFFFFF", ones24.c_str(), true, "SDR 56 TDI (FFFFFFFFFFFFFF);"},
  };
  for (const Case& c : cases) {
    // Clears FAM_MKT, which would otherwise widen the register for a case that expects 12 lock
    // bits.
    DefResetAll();
    if (c.korvas) DefSetVariable("FAM_MKT", "KORVAS");
    SvfRecords p;
    if (c.usercode != nullptr) p.set("usercode", c.usercode);
    if (c.ulock != nullptr) p.set("ULOCK", c.ulock);
    const std::string text = p.capture([&] { p.writeUlock(); });
    EXPECT_EQ(text, std::string("!Program ULOCK\nSIR 8 TDI (A3);\n") + c.statement + "\nRUNTEST IDLE 3 TCK;\n" +
                        Wait("4E-3"))
        << c.statement;
  }
}

class SvfURowTest : public SvfTest {};

// `data` appears twice, as the bits shifted in and as the TDO expected back. Zeros in MASK exclude
// bits from the comparison, here bits 0 to 5 and 17 to 24, so the closing digit 3 of the row is
// programmed but not compared.
std::string ExpectedURow(const std::string& data) {
  std::string text = "! ZLV_TE_TAG program_urow\nENDIR IRPAUSE;\nENDDR DRPAUSE;\n!FROM Disturb\n";
  for (int k = 0; k < 8; ++k) {
    text += "! Shift FROM Address. Page " + std::to_string(k) + "\nSIR 8 TDI (9F);\nSDR 3 TDI (" + std::to_string(k) +
            ");\nSIR 8 TDI (9B);\nSDR 128 TDI (FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF);\nRUNTEST IDLE 3 TCK;\n" + Wait("4E-3");
  }
  text += "!Program UROW\nSIR 8 TDI (A7);\nSDR 128 TDI (" + data + ");\nRUNTEST IDLE 3 TCK;\n" + Wait("4E-3");
  text += "!Verify UROW\nSIR 8 TDI (A8);\nRUNTEST IDLE 3 TCK;\nRUNTEST IDLE 1E-3 SEC;\n"
          "SDR 128 TDI (00000000000000000000000000000000)\n        TDO (" + data +
          ")\n        MASK (FFFFFFFFFFFFFFFFFFFFFFFFFE01FFC0);\n\n! ZLV_TE_TAG halt\n\n";
  return text;
}

TEST_F(SvfURowTest, ChecksumAndDesignNameWithAllEightDisturbPages) {
  svf.set("hexChecksum", "1A2B");
  svf.set("ch7DesignName", "C3870E1C3870E1C387");
  svf.set("FromAddressMask", "#00000001");  // the disturb ignores the mask
  // The row is the checksum 1A2B, a fixed FF, the 18 digits of the design name and a fixed
  // FFFFFFF3, together 32 digits or 128 bits.
  EXPECT_EQ(Capture([&] { svf.programURow(); }), ExpectedURow("1A2BFFC3870E1C3870E1C387FFFFFFF3"));
}

TEST_F(SvfURowTest, DefaultsWhenTheHeaderParametersAreAbsent) {
  // The lower-case digits stand in for the absent checksum and name, the upper-case ones are the
  // fixed parts. The comparison is case sensitive, so changing the case of a default breaks it.
  EXPECT_EQ(Capture([&] { svf.programURow(); }), ExpectedURow("ffffFFfffffffffffffffffFFFFFFF3"));
}

class SvfHeaderTest : public SvfTest {};

// An absent hexChecksum reads 0000 here but ffff in the user row, so the two defaults must not be
// merged.
TEST_F(SvfHeaderTest, EmptyStoreGivesTheDefaults) {
  EXPECT_EQ(Capture([&] { svf.header(); }),
            "! CREATOR: NA\n! DEVICE: ZLV_DEV\n! PACKAGE: ZLV_DEV_PCK\n! DATE: NA\n! IDCODE: 00000000\n"
            "! DESIGN: NA\n! CHECKSUM: 0000\n! SECURITY: Unknown\n! ALG_VERSION: 0\n! MAP_VERSION: 0\n"
            "! TOOL_VERSION: 0\n! MAX_FREQ: 0\n! SILSIG: 0\n\n\n\n");
}

TEST_F(SvfHeaderTest, StoredValuesVerbatim) {
  const char* names[13] = {"ProgramName", "DeviceName",     "DevicePackage", "Date",       "IDCODE",
                           "DesignName",  "hexChecksum",    "Security",      "AlgorithmVersion",
                           "MapVersion",  "MinToolVersion", "MaxTCKFreq",    "usercode"};
  // Each value contains its own parameter name, so a line that took the wrong parameter would show
  // it.
  for (const char* name : names) svf.set(name, std::string("v ") + name);
  const std::vector<std::string> lines = SvfLines(Capture([&] { svf.header(); }));
  // Thirteen header lines and three empty ones. The assertion stops the test before the indexing
  // below could run past the end.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "! CREATOR: v ProgramName");
  EXPECT_EQ(lines[4], "! IDCODE: v IDCODE");
  EXPECT_EQ(lines[12], "! SILSIG: v usercode");
}

}  // namespace
