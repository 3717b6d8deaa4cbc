#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TestFiles.h"
#include "data/ArrayData.h"

namespace {

class ArrayData : public ::testing::Test {
 protected:
  GadroErrorCode::GadroError_t Run(const std::string& name, const std::string& content) {
    return Encode(WriteScratchFile(name, content));
  }
  GadroErrorCode::GadroError_t Encode(const std::string& path) {
    return gadroEncodeArrayData(array, security, target, path);
  }
  gadroArrayState array;
  gadroSecurityState security;
  ParameterMap store;
  ParameterMap* target = &store;
};

TEST_F(ArrayData, ThreeRowsGiveLockPatternAndData) {
  for (const char* content : {"101\n011\n110\n", "101\t011\t110", "  101 \r\n\n011\r\n\t110", "101 011 110\n\n"}) {
    SCOPED_TRACE(content);
    store.clear();
    ASSERT_EQ(Run("three.txt", content), GadroErrorCode::eSuccess);
    const gadroBitBuffer& lock = security.m_rlockPattern;
    const gadroBitBuffer& data = array.m_arrayData;
    EXPECT_EQ(lock.GetBitCount(), 3u);
    EXPECT_EQ(lock.GetBytes(), std::vector<unsigned char>{0x05});
    EXPECT_EQ(data.GetBitCount(), 6u);
    EXPECT_EQ(data.GetBytes(), std::vector<unsigned char>{0x1E});

    const rpParameter* rlock = FindValue(store, "rlockPattern");
    const rpParameter* dataValue = FindValue(store, "Data");
    ASSERT_TRUE(rlock && dataValue && FindValue(store, "rlockLength") && FindValue(store, "DataSize"));
    EXPECT_EQ(rlock->m_buffer, &lock);
    EXPECT_FALSE(rlock->m_compressed);
    EXPECT_EQ(dataValue->m_buffer, &data);
    EXPECT_TRUE(dataValue->m_compressed);
    EXPECT_EQ(FindValue(store, "rlockLength")->m_text, "3");
    EXPECT_EQ(FindValue(store, "DataSize")->m_text, "6");
  }
}

// A character other than 0 and 1 once read as a 0 bit, so a typo changed the design silently.
TEST_F(ArrayData, CharactersOtherThanZeroAndOneAreRefusedWhereTheyStand) {
  const struct {
    const char* name;
    std::string content;
    const char* where;  // after the file name
    const char* what;
  } cases[] = {
      {"letter l for 1", "101\n0l1\n", ":2:2: character 'l'", "holds only the characters 0 and 1"},
      {"X in the lock row", "1X1\n011\n", ":1:2: character 'X'", "holds only the characters 0 and 1"},
      {"after a tab", "101\t01\x7F\n", ":1:7: character code 0x7F", "holds only the characters 0 and 1"},
      {"byte-order mark", "\xEF\xBB\xBF" "101\n011\n", ":1:1: starts with a UTF-8 byte-order mark", "0 and 1"},
      {"Latin-1 byte on line 3", "101\n011\n11\xE9\n", ":3:3: character code 0xE9", "0 and 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.clear();
    PrintCapture capture;
    const std::string path = WriteScratchFile("characters.txt", c.content);
    EXPECT_EQ(Encode(path), GadroErrorCode::eArrayDataError);
    EXPECT_NE(capture.text.find(path + c.where), std::string::npos) << capture.text;
    EXPECT_NE(capture.text.find(c.what), std::string::npos) << capture.text;
    EXPECT_TRUE(store.empty());
  }
}

// With the die's rows known, a file of another shape is refused: the program would read past its
// arrays, the SVF files pad the rows with zeros. Encrypted rows have their own length.
TEST_F(ArrayData, TheFileMustHaveTheDiesRowsPlainOrEncrypted) {
  const struct {
    const char* name;
    bool encrypted;
    std::string content;
    const char* message;  // null: accepted
  } cases[] = {
      {"plain rows", false, "101\n011\n110\n", nullptr},
      {"encrypted rows", true, "1011\n0110\n1100\n", nullptr},
      {"plain rows where encrypted ones are due", true, "101\n011\n110\n",
       ":1: the lock row has 3 bits; the rows of this die have 4 bits when the core is written encrypted (EncRowBits), "
       "3 when it is written plain (RowBits)"},
      {"encrypted rows where plain ones are due", false, "1011\n0110\n1100\n",
       ":1: the lock row has 4 bits; the rows of this die have 3 bits when the core is written plain (RowBits), 4 when "
       "it is written encrypted (EncRowBits)"},
      {"one row short", false, "101\n011\n", " holds 1 array rows after the lock row; this die has 2 (NumberOfMapRows)"},
      {"one row more", false, "101\n011\n110\n\n111\n",
       ":5: token 4 is one array row more than the 2 rows of this die (NumberOfMapRows)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.clear();
    store.emplace("NumberOfMapRows", rpParameter("2"));
    store.emplace("RowBits", rpParameter("3"));
    store.emplace("EncRowBits", rpParameter("4"));
    security.m_encryptCore = c.encrypted;
    PrintCapture capture;
    const std::string path = WriteScratchFile("shape.txt", c.content);
    const GadroErrorCode::GadroError_t result = Encode(path);
    if (c.message == nullptr) {
      EXPECT_EQ(result, GadroErrorCode::eSuccess) << capture.text;
      EXPECT_EQ(FindValue(store, "DataSize")->m_text, c.encrypted ? "8" : "6");
    } else {
      EXPECT_EQ(result, GadroErrorCode::eArrayDataError);
      EXPECT_NE(capture.text.find(path + c.message), std::string::npos) << capture.text;
      EXPECT_EQ(FindValue(store, "Data"), nullptr);
    }
  }
}

// Rows long enough to cross the reader's block boundaries; the bit count is no multiple of 8.
TEST_F(ArrayData, LargeFileMatchesBitByBitReading) {
  std::mt19937 random(9);
  const size_t rows = 2301;
  const size_t length = 1001;
  std::string content;
  std::vector<std::string> tokens;
  for (size_t r = 0; r < rows; ++r) {
    std::string token(length, '0');
    for (auto& c : token) c = random() % 5 == 0 ? '1' : '0';
    tokens.push_back(token);
    content += token;
    content += r % 7 == 0 ? "\t" : "\n";
  }
  ASSERT_EQ(Run("large.txt", content), GadroErrorCode::eSuccess);

  std::string expected;  // last row first, each row from its last character
  for (size_t r = rows; r-- > 1;) expected.append(tokens[r].rbegin(), tokens[r].rend());
  const gadroBitBuffer& data = array.m_arrayData;
  ASSERT_EQ(data.GetBitCount(), (rows - 1) * length);
  ASSERT_EQ(data.size(), ((rows - 1) * length + 7) / 8);
  EXPECT_EQ(BitsOf(data, data.GetBitCount()), expected);
  EXPECT_EQ(data.GetBytes().back() >> (data.GetBitCount() % 8), 0);  // padding above the data
  EXPECT_EQ(BitsOf(security.m_rlockPattern, length), std::string(tokens[0].rbegin(), tokens[0].rend()));
  EXPECT_EQ(FindValue(store, "DataSize")->m_text, std::to_string((rows - 1) * length));
}

// Rows are read from wherever the file's bytes lie, some cut by the reader's blocks (each a power
// of two of 4 KiB or more), others not: a fault is named by the same line, column and token
// wherever its row lies. Rows of 1001 characters put a row across every multiple of 4 KiB.
TEST_F(ArrayData, FaultsAreNamedAlikeInRowsThatBlocksCutAndOthers) {
  constexpr size_t kLength = 1001;
  const std::string row(kLength, '1');
  auto fileWith = [&](size_t faultyRow, const std::string& faulty) {
    std::string content;
    for (size_t r = 0; r < 600; ++r) content += (r == faultyRow ? faulty : row) + "\n";
    return content;
  };
  // Rows before and across 64 KiB, 128 KiB, 256 KiB and 512 KiB (row r spans bytes 1002 r to 1002 r + 1001).
  for (size_t faultyRow : {size_t{3}, size_t{65}, size_t{66}, size_t{130}, size_t{131}, size_t{261}, size_t{523}}) {
    const size_t line = faultyRow + 1;
    const std::string shortRow(kLength - 1, '0');
    std::string typo = row;
    typo[kLength - 1] = 'l';
    const struct {
      std::string content;
      std::string message;
    } cases[] = {
        {fileWith(faultyRow, shortRow),
         ":" + std::to_string(line) + ": token " + std::to_string(line) + " has 1000 characters, 1001 expected"},
        {fileWith(faultyRow, typo), ":" + std::to_string(line) + ":1001: character 'l'"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE("row " + std::to_string(faultyRow) + ": " + c.message);
      store.clear();
      PrintCapture capture;
      const std::string path = WriteScratchFile("blocks.txt", c.content);
      EXPECT_EQ(Encode(path), GadroErrorCode::eArrayDataError);
      EXPECT_NE(capture.text.find(path + c.message), std::string::npos) << capture.text;
      EXPECT_TRUE(store.empty());
    }
  }
}

TEST_F(ArrayData, BadFilesFailAndLeaveEverythingUntouched) {
  const struct {
    const char* name;
    const char* content;  // null: no file at all
    const char* message;
  } cases[] = {
      {"missing.txt", nullptr, "cannot open"},
      {"empty.txt", "", "0 token(s)"},
      {"blank.txt", " \n\t\n", "0 token(s)"},
      {"single.txt", "0101\n", "1 token(s)"},
      {"longer.txt", "101\n0111\n110\n", "token 2 has 4 characters, 3 expected"},
      {"shorter.txt", "101\n011\n11", "token 3 has 2 characters, 3 expected"},
  };
  gadroBitBuffer& data = array.m_arrayData;
  gadroBitBuffer& lock = security.m_rlockPattern;
  data.AppendBits(0xA5, 8);
  lock.AppendBits(0x3, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintCapture capture;
    const std::string path = c.content ? WriteScratchFile(c.name, c.content) : std::string("/nonexistent/core.txt");
    EXPECT_EQ(Encode(path), GadroErrorCode::eArrayDataError);
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(data.GetBitCount(), 8u);
    EXPECT_EQ(data.GetBytes(), std::vector<unsigned char>{0xA5});
    EXPECT_EQ(lock.GetBitCount(), 2u);
    EXPECT_NE(capture.text.find(path), std::string::npos) << capture.text;
    EXPECT_NE(capture.text.find(c.message), std::string::npos) << capture.text;
  }
}

TEST_F(ArrayData, RefusedDataSizeIsReturned) {
  target = nullptr;  // a store that refuses every value
  const std::string path = WriteScratchFile("refused.txt", "10\n01\n");
  GadroErrorCode::GadroError_t result = GadroErrorCode::eSuccess;
  EXPECT_NO_THROW(result = Encode(path));
  EXPECT_EQ(result, GadroErrorCode::eSetParameterError);
}

}  // namespace
