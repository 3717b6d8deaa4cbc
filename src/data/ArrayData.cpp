// The FPGA array bitstream and the lock pattern from the core data file.
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GadroGenerator.h"
#include "host/SysPrint.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

inline bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Appends text[last], text[last - 1], ..., text[first] as bits ("1" is 1, anything else 0),
// eight at a time while the buffer has no waiting bits.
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

}  // namespace

GadroErrorCode::GadroError_t GadroGenerator::gadroEncodeArrayData(const std::string& coreFileName) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(coreFileName.c_str(), "r"));
  if (!file) {
    SysPrintf("gadroEncodeArrayData ERROR: cannot open the core data file %s\n", coreFileName.c_str());
    return GadroErrorCode::eArrayDataError;
  }

  // All tokens have the length of the first, so one text holds them back to back.
  std::string tokens;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    if (size > 0) tokens.reserve(static_cast<size_t>(size));
    std::rewind(file.get());
  }
  size_t tokenLength = 0;  // of the first token
  size_t tokenCount = 0;
  size_t current = 0;      // characters of the token being read
  size_t line = 1;         // of the next character
  size_t tokenLine = 1;    // where the token being read starts
  auto endToken = [&]() {
    ++tokenCount;
    if (tokenCount == 1) tokenLength = current;
    const bool ok = current == tokenLength;
    if (!ok)
      SysPrintf("gadroEncodeArrayData ERROR: core data file %s:%zu: token %zu has %zu characters, %zu expected\n",
                coreFileName.c_str(), tokenLine, tokenCount, current, tokenLength);
    current = 0;
    return ok;
  };

  std::vector<char> block(size_t{1} << 20);
  size_t got;
  while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
    for (size_t i = 0; i < got; ++i) {
      const unsigned char c = static_cast<unsigned char>(block[i]);
      if (IsSpace(c)) {
        if (current > 0 && !endToken()) return GadroErrorCode::eArrayDataError;
        if (c == '\n') ++line;
      } else {
        if (current == 0) tokenLine = line;
        tokens.push_back(static_cast<char>(c));
        ++current;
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
