// Core data handed over as text values: read by the single-device run's rule, faults for the
// chain builder to word.
#include <gtest/gtest.h>

#include <string>

#include "gadro/GadroCoreData.h"

namespace {
using Fault = GadroCbeCoreDataFault;

TEST(ChainCoreData, RowsAndChecksumAreThoseOfTheSingleDeviceProgram) {
  const struct {
    const char* text;
    std::size_t mapRows, rowBits;
    const char* lock;
    int lockBits;
    const char* data;
    int dataBits;
    const char* checksum;
  } cases[] = {
      // The array data hold the last row first, each row from its last character.
      {"101 011 110", 0, 0, "5", 3, "1E", 6, "001E"},
      {"101\n011\n\n110\n", 2, 3, "5", 3, "1E", 6, "001E"},
      {"11110000\r\n00000011\r\n00000010\r\n00000001\r\n", 3, 8, "F0", 8, "030201", 24, "3262"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    GadroCbeCoreData data;
    Fault fault;
    ASSERT_TRUE(GadroCoreDataFile::ReadPlain(c.text, c.mapRows, c.rowBits, data, fault)) << fault.kind;
    EXPECT_EQ(data.lockPattern, c.lock);
    EXPECT_EQ(data.lockBits, c.lockBits);
    EXPECT_EQ(data.data, c.data);
    EXPECT_EQ(data.dataBits, c.dataBits);
    EXPECT_EQ(data.checksum, c.checksum);
  }
}

TEST(ChainCoreData, LongRowsStayOnOneLine) {
  const std::string row(400, '1');
  GadroCbeCoreData data;
  Fault fault;
  ASSERT_TRUE(GadroCoreDataFile::ReadPlain(row + "\n" + row + "\n" + row + "\n", 2, 400, data, fault));
  EXPECT_EQ(data.data, std::string(200, 'F'));
  EXPECT_EQ(data.lockPattern, std::string(100, 'F'));
}

TEST(ChainCoreData, FaultsSayWhatAndWhere) {
  const struct {
    const char* name;
    std::string text;
    std::size_t mapRows, rowBits;
    Fault::Kind kind;
    std::size_t line, column, token, bits, rows, expected;
    const char* character;
  } cases[] = {
      {"empty", "", 0, 0, Fault::kTooFewTokens, 0, 0, 0, 0, 0, 0, ""},
      {"lock row only", "0101\n", 0, 0, Fault::kTooFewTokens, 0, 0, 0, 0, 0, 0, ""},
      {"byte-order mark", "\xEF\xBB\xBF" "01\n01\n", 0, 0, Fault::kByteOrderMark, 1, 1, 0, 0, 0, 0, ""},
      {"letter", "0101\n01l1\n", 0, 0, Fault::kCharacter, 2, 3, 0, 0, 0, 0, "character 'l'"},
      {"byte above ASCII", "01\n0\xE9\n", 0, 0, Fault::kCharacter, 2, 2, 0, 0, 0, 0, "character code 0xE9"},
      {"lock row of the wrong width", "\n  010\n010\n", 0, 4, Fault::kLockRowWidth, 2, 0, 1, 3, 0, 4, ""},
      {"row one short", "0101\n0101\n\n010\n", 0, 0, Fault::kRowWidth, 4, 0, 3, 3, 0, 4, ""},
      {"rows missing", "01\n01\n", 3, 2, Fault::kRowCount, 0, 0, 0, 0, 1, 3, ""},
      // The first row too many is where; the rest of the file is counted, whatever it holds.
      {"rows too many", "01\n01\n01\n01 01 x 0\n", 2, 2, Fault::kRowCount, 4, 0, 4, 0, 6, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GadroCbeCoreData data;
    Fault fault;
    ASSERT_FALSE(GadroCoreDataFile::ReadPlain(c.text, c.mapRows, c.rowBits, data, fault));
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.line, c.line);
    EXPECT_EQ(fault.column, c.column);
    EXPECT_EQ(fault.token, c.token);
    EXPECT_EQ(fault.bits, c.bits);
    EXPECT_EQ(fault.rows, c.rows);
    EXPECT_EQ(fault.expected, c.expected);
    EXPECT_EQ(fault.character, c.character);
    if (c.kind == Fault::kTooFewTokens) {
      EXPECT_EQ(fault.tokens, c.text.empty() ? 0u : 1u);
    }
  }
}
}  // namespace
