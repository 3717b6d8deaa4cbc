// The FPGA array bitstream and the lock pattern from the core data file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GadroGenerator.h"
#include "frame/gadroInputFile.h"
#include "host/SysPrint.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

inline bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Appends text[last], text[last - 1], ..., text[first] as bits ("1" is 1, "0" is 0), eight at a
// time while the buffer has no waiting bits.
void AppendReversed(gadroBitBuffer& buffer, const std::string& text, size_t first, size_t last) {
  const size_t count = last + 1 - first;
  buffer.reserve(buffer.size() + count / 8 + 1);
  size_t i = last + 1;
  for (size_t whole = count / 8; whole > 0; --whole) {
    uint32_t value = 0;
    for (int k = 0; k < 8; ++k) value = (value << 1) | (text[--i] == '1');
    buffer.AppendBits(value, 8);
  }
  const int rest = static_cast<int>(count % 8);
  if (rest > 0) {
    uint32_t value = 0;
    for (int k = 0; k < rest; ++k) value = (value << 1) | (text[--i] == '1');
    buffer.AppendBits(value, rest);
  }
}

std::string CharacterName(unsigned char c) {
  char text[32];
  if (c > ' ' && c < 0x7F) {
    std::snprintf(text, sizeof text, "character '%c'", c);
  } else {
    std::snprintf(text, sizeof text, "character code 0x%02X", c);
  }
  return text;
}

}  // namespace

size_t GadroGenerator::gadroDeviceDataCount(const std::string& name) {
  const std::string text = GetStrParameterVal(name, "");
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' && value > 0 ? static_cast<size_t>(value) : 0;
}

GadroErrorCode::GadroError_t GadroGenerator::gadroEncodeArrayData(const std::string& coreFileName) {
  std::FILE* opened = nullptr;
  std::uint64_t fileSize = 0;
  std::string refusal;
  const gadroInputOpen openResult = gadroOpenInputFile(coreFileName, opened, fileSize, refusal);
  std::unique_ptr<std::FILE, FileCloser> file(opened);
  if (openResult == gadroInputOpen::kCannotOpen) {
    SysPrintf("gadroEncodeArrayData ERROR: cannot open the core data file %s\n", coreFileName.c_str());
    return GadroErrorCode::eArrayDataError;
  }
  if (openResult != gadroInputOpen::kOpened) {
    SysPrintf("gadroEncodeArrayData ERROR: core data file %s %s\n", coreFileName.c_str(), refusal.c_str());
    return GadroErrorCode::eArrayDataError;
  }

  // The die's rows, when its device data give them: a file of another shape would make the
  // program read past its arrays or pad rows with zeros. Encrypted rows are longer than plain ones.
  const size_t mapRows = gadroDeviceDataCount("NumberOfMapRows");
  const size_t plainRowBits = gadroDeviceDataCount("RowBits");
  const size_t encryptedRowBits = gadroDeviceDataCount("EncRowBits");
  const size_t rowBits = m_encryptCore ? encryptedRowBits : plainRowBits;

  // The die fixes how much its core data can be: the lock row and the array rows, each bit
  // followed by at most as many blanks and line ends. A larger file is refused before it is read.
  const std::uint64_t widestRow = std::max(plainRowBits, encryptedRowBits);
  const std::uint64_t dieBits = mapRows > 0 && widestRow > 0 ? (mapRows + 1) * widestRow : 0;
  if (dieBits > 0 && fileSize > 2 * dieBits) {
    SysPrintf("gadroEncodeArrayData ERROR: core data file %s has %llu bytes; the lock row and the %zu rows of this "
              "die (NumberOfMapRows) of at most %llu bits fill at most %llu\n",
              coreFileName.c_str(), static_cast<unsigned long long>(fileSize), mapRows,
              static_cast<unsigned long long>(widestRow), static_cast<unsigned long long>(2 * dieBits));
    return GadroErrorCode::eArrayDataError;
  }

  // All tokens have the length of the first, so one text holds them back to back. The room taken
  // at once is what a sound file needs, never what a huge one would.
  constexpr std::uint64_t kRoomWithoutDieCounts = 64u << 20;
  std::string tokens;
  tokens.reserve(static_cast<size_t>(std::min(fileSize, dieBits > 0 ? dieBits : kRoomWithoutDieCounts)));
  size_t tokenLength = 0;  // of the first token
  size_t tokenCount = 0;
  size_t current = 0;      // characters of the token being read
  size_t line = 1;         // of the next character
  size_t column = 1;       // of the next character, counted from 1
  size_t tokenLine = 1;    // where the token being read starts
  auto endToken = [&]() {
    ++tokenCount;
    if (tokenCount == 1) {
      tokenLength = current;
      if (rowBits > 0 && tokenLength != rowBits) {
        const size_t otherBits = m_encryptCore ? plainRowBits : encryptedRowBits;
        const std::string other = otherBits == 0 ? std::string()
                                                 : ", " + std::to_string(otherBits) + " when it is written " +
                                                       (m_encryptCore ? "plain (RowBits)" : "encrypted (EncRowBits)");
        SysPrintf("gadroEncodeArrayData ERROR: core data file %s:%zu: the lock row has %zu bits; the rows of this "
                  "die have %zu bits when the core is written %s%s\n",
                  coreFileName.c_str(), tokenLine, tokenLength, rowBits,
                  m_encryptCore ? "encrypted (EncRowBits)" : "plain (RowBits)", other.c_str());
        return false;
      }
    }
    if (current != tokenLength) {
      SysPrintf("gadroEncodeArrayData ERROR: core data file %s:%zu: token %zu has %zu characters, %zu expected\n",
                coreFileName.c_str(), tokenLine, tokenCount, current, tokenLength);
      return false;
    }
    if (mapRows > 0 && tokenCount > mapRows + 1) {
      SysPrintf("gadroEncodeArrayData ERROR: core data file %s:%zu: token %zu is one array row more than the %zu "
                "rows of this die (NumberOfMapRows) after the lock row\n",
                coreFileName.c_str(), tokenLine, tokenCount, mapRows);
      return false;
    }
    current = 0;
    return true;
  };

  std::vector<char> block(size_t{1} << 20);
  size_t got;
  bool first = true;
  while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
    if (first && got >= 3 && block[0] == '\xEF' && block[1] == '\xBB' && block[2] == '\xBF') {
      SysPrintf("gadroEncodeArrayData ERROR: core data file %s:1:1: starts with a UTF-8 byte-order mark; the file "
                "holds only the characters 0 and 1, blanks and line ends\n",
                coreFileName.c_str());
      return GadroErrorCode::eArrayDataError;
    }
    first = false;
    for (size_t i = 0; i < got; ++i, ++column) {
      const unsigned char c = static_cast<unsigned char>(block[i]);
      if (IsSpace(c)) {
        if (current > 0 && !endToken()) return GadroErrorCode::eArrayDataError;
        if (c == '\n') {
          ++line;
          column = 0;
        }
      } else if (c == '0' || c == '1') {
        if (current == 0) tokenLine = line;
        tokens.push_back(static_cast<char>(c));
        ++current;
      } else {
        // Any other character once read as a 0 bit: a typo then changed the design silently.
        SysPrintf("gadroEncodeArrayData ERROR: core data file %s:%zu:%zu: %s; the file holds only the characters 0 "
                  "and 1, blanks and line ends\n",
                  coreFileName.c_str(), line, column, CharacterName(c).c_str());
        return GadroErrorCode::eArrayDataError;
      }
    }
  }
  if (std::ferror(file.get())) {
    SysPrintf("gadroEncodeArrayData ERROR: cannot read the core data file %s\n", coreFileName.c_str());
    return GadroErrorCode::eArrayDataError;
  }
  if (current > 0 && !endToken()) return GadroErrorCode::eArrayDataError;
  file.reset();
  if (tokenCount < 2) {
    SysPrintf("gadroEncodeArrayData ERROR: core data file %s holds %zu token(s), at least 2 expected\n",
              coreFileName.c_str(), tokenCount);
    return GadroErrorCode::eArrayDataError;
  }
  if (mapRows > 0 && tokenCount - 1 != mapRows) {
    SysPrintf("gadroEncodeArrayData ERROR: core data file %s holds %zu array rows after the lock row; this die has "
              "%zu (NumberOfMapRows)\n",
              coreFileName.c_str(), tokenCount - 1, mapRows);
    return GadroErrorCode::eArrayDataError;
  }

  m_arrayData.Clear();
  AppendReversed(m_arrayData, tokens, tokenLength, tokens.size() - 1);
  m_arrayData.Flush();
  m_rlockPattern.Clear();
  AppendReversed(m_rlockPattern, tokens, 0, tokenLength - 1);
  m_rlockPattern.Flush();

  SetBufferParameter(false, m_parameters, "rlockPattern", &m_rlockPattern);
  SetParameter("rlockLength", m_parameters, std::to_string(tokenLength));
  if (!SetParameter("DataSize", m_parameters, std::to_string(m_arrayData.m_bitCount)))
    throw GadroErrorCode::eSetParameterError;
  SetBufferParameter(true, m_parameters, "Data", &m_arrayData);
  return GadroErrorCode::eSuccess;
}
