#include "data/CoreDataReader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

inline bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Appends text[count - 1], text[count - 2], ..., text[0] as bits ("1" is 1, "0" is 0), eight at a
// time while the buffer has no waiting bits.
void AppendReversed(gadroBitBuffer& buffer, const char* text, size_t count) {
  buffer.ReserveMore(count / 8 + 1);
  size_t i = count;
  for (size_t whole = count / 8; whole > 0; --whole) {
    i -= 8;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Byte k of the load is text[i + k]; its low bit ("1" is 0x31) becomes bit 7 - k of the byte,
    // gathered into the top byte by one multiplication (the partial products never overlap).
    uint64_t characters;
    std::memcpy(&characters, text + i, sizeof characters);
    buffer.AppendByteLsbFirst(
        static_cast<unsigned char>(((characters & 0x0101010101010101u) * 0x8040201008040201u) >> 56));
#else
    unsigned value = 0;
    for (int k = 0; k < 8; ++k) value |= static_cast<unsigned>(text[i + 7 - k] == '1') << k;
    buffer.AppendByteLsbFirst(static_cast<unsigned char>(value));
#endif
  }
  const int rest = static_cast<int>(count % 8);
  if (rest > 0) {
    uint32_t value = 0;
    for (int k = 0; k < rest; ++k) value = (value << 1) | (text[--i] == '1');
    buffer.AppendBits(value, rest);
  }
}

constexpr std::array<unsigned char, 256> MakeBitReversals() {
  std::array<unsigned char, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    unsigned reversed = 0;
    for (int bit = 0; bit < 8; ++bit) reversed |= ((value >> bit) & 1u) << (7 - bit);
    table[value] = static_cast<unsigned char>(reversed);
  }
  return table;
}
constexpr std::array<unsigned char, 256> kBitReversals = MakeBitReversals();

// Turns the bytes of bits around in place, so that they hold the bits last to first: the bytes in
// reverse order, each with its bits reversed, then moved down past the zero bits that completed the
// last byte.
void TurnAround(gadroInOrderBits& bits) {
  std::vector<unsigned char>& bytes = bits.bytes;
  std::reverse(bytes.begin(), bytes.end());
  for (unsigned char& byte : bytes) byte = kBitReversals[byte];
  const unsigned pad = static_cast<unsigned>((8 - bits.count % 8) % 8);
  if (pad == 0) return;
  const size_t last = bytes.size() - 1;
  for (size_t k = 0; k < last; ++k)
    bytes[k] = static_cast<unsigned char>((bytes[k] >> pad) | (bytes[k + 1] << (8 - pad)));
  bytes[last] = static_cast<unsigned char>(bytes[last] >> pad);
}

// The end of the run of "0" and "1" characters that starts at from, at most end.
size_t BitCharactersEnd(const char* text, size_t from, size_t end) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__GNUC__)
  // Eight at a time: a byte is "0" or "1" exactly when it is 0x30 once its low bit is cleared.
  for (; from + 8 <= end; from += 8) {
    uint64_t word;
    std::memcpy(&word, text + from, sizeof word);
    const uint64_t other = (word & 0xFEFEFEFEFEFEFEFEu) ^ 0x3030303030303030u;
    if (other != 0) return from + static_cast<size_t>(__builtin_ctzll(other)) / 8;
  }
#endif
  while (from < end && (text[from] == '0' || text[from] == '1')) ++from;
  return from;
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

void gadroInOrderBits::Append(const char* text, size_t length) {
  bytes.resize((count + length + 7) / 8, 0);
  size_t i = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (count % 8 == 0) {
    for (; i + 8 <= length; i += 8) {
      // Byte k of the load is text[i + k]; its low bit ("1" is 0x31) becomes bit k of the byte,
      // gathered into the top byte by one multiplication (the partial products never overlap).
      uint64_t characters;
      std::memcpy(&characters, text + i, sizeof characters);
      bytes[(count + i) / 8] =
          static_cast<unsigned char>(((characters & 0x0101010101010101u) * 0x0102040810204080u) >> 56);
    }
  }
#endif
  for (; i < length; ++i) {
    const size_t bit = count + i;
    if (text[i] == '1') bytes[bit / 8] = static_cast<unsigned char>(bytes[bit / 8] | (1u << (bit % 8)));
  }
  count += length;
}

uint64_t gadroCoreDataMaxBytes(uint64_t mapRows, uint64_t plainRowBits, uint64_t encRowBits) {
  const uint64_t widestRow = std::max(plainRowBits, encRowBits);
  return mapRows > 0 && widestRow > 0 ? 2 * (mapRows + 1) * widestRow : 0;
}

gadroCoreDataReader::gadroCoreDataReader(size_t mapRows, size_t rowBits, size_t reserveBytes)
    : m_mapRows(mapRows), m_rowBits(rowBits) {
  m_token.reserve(rowBits);
  m_arrayRows.bytes.reserve(reserveBytes / 8);
}

bool gadroCoreDataReader::Fail(gadroCoreDataFault::Kind kind) {
  m_fault.kind = kind;
  return false;
}

bool gadroCoreDataReader::FailAtToken(gadroCoreDataFault::Kind kind, size_t bits, size_t expected) {
  m_fault.line = m_tokenLine;
  m_fault.token = m_tokenCount;
  m_fault.bits = bits;
  m_fault.expected = expected;
  return Fail(kind);
}

bool gadroCoreDataReader::EndToken(const char* token, size_t length) {
  ++m_tokenCount;
  if (m_tokenCount == 1) {
    m_tokenLength = length;
    if (m_rowBits > 0 && length != m_rowBits) return FailAtToken(gadroCoreDataFault::kLockRowWidth, length, m_rowBits);
  } else if (length != m_tokenLength) {
    return FailAtToken(gadroCoreDataFault::kRowWidth, length, m_tokenLength);
  }
  if (m_mapRows > 0 && m_tokenCount > m_mapRows + 1) {
    // The first row too many is where the fault is; how many rows the file holds is counted on.
    m_fault.line = m_tokenLine;
    m_fault.token = m_tokenCount;
    m_counting = true;
    m_inToken = false;
  } else if (m_tokenCount == 1) {
    AppendReversed(m_lockRow, token, length);
  } else {
    m_arrayRows.Append(token, length);
  }
  m_token.clear();
  return true;
}

bool gadroCoreDataReader::Read(const char* block, size_t size) {
  if (m_fault.kind != gadroCoreDataFault::kNone) return false;
  if (!m_started && size >= 3 && block[0] == '\xEF' && block[1] == '\xBB' && block[2] == '\xBF') {
    m_fault.line = 1;
    m_fault.column = 1;
    return Fail(gadroCoreDataFault::kByteOrderMark);
  }
  m_started = m_started || size > 0;
  if (m_counting) {
    for (size_t i = 0; i < size; ++i) {
      const bool blank = IsSpace(static_cast<unsigned char>(block[i]));
      if (!blank && !m_inToken) ++m_tokenCount;
      m_inToken = !blank;
    }
    return true;
  }
  for (size_t i = 0; i < size; ++i, ++m_column) {
    const unsigned char c = static_cast<unsigned char>(block[i]);
    if (c == '0' || c == '1') {
      // The whole run of bit characters at once; the loop steps past its last one.
      const size_t runEnd = BitCharactersEnd(block, i, size);
      if (m_token.empty()) m_tokenLine = m_line;
      // A token that ends inside the block is taken from there; only one the block cuts is
      // gathered.
      if (m_token.empty() && runEnd < size && IsSpace(static_cast<unsigned char>(block[runEnd]))) {
        if (!EndToken(block + i, runEnd - i)) return false;
      } else {
        m_token.append(block + i, runEnd - i);
      }
      m_column += runEnd - 1 - i;
      i = runEnd - 1;
    } else if (IsSpace(c)) {
      if (!m_token.empty() && !EndToken(m_token.data(), m_token.size())) return false;
      if (c == '\n') {
        ++m_line;
        m_column = 0;
      }
      if (m_counting) return Read(block + i + 1, size - i - 1);
    } else {
      // Any other character once read as a 0 bit: a typo then changed the design silently.
      m_fault.line = m_line;
      m_fault.column = m_column;
      m_fault.character = CharacterName(c);
      return Fail(gadroCoreDataFault::kCharacter);
    }
  }
  return true;
}

bool gadroCoreDataReader::Finish() {
  if (m_fault.kind != gadroCoreDataFault::kNone) return false;
  if (!m_token.empty() && !EndToken(m_token.data(), m_token.size())) return false;
  if (m_counting) {
    m_fault.rows = m_tokenCount - 1;
    m_fault.expected = m_mapRows;
    return Fail(gadroCoreDataFault::kRowCount);
  }
  if (m_tokenCount < 2) {
    m_fault.tokens = m_tokenCount;
    return Fail(gadroCoreDataFault::kTooFewTokens);
  }
  if (m_mapRows > 0 && m_tokenCount - 1 != m_mapRows) {
    m_fault.rows = m_tokenCount - 1;
    m_fault.expected = m_mapRows;
    return Fail(gadroCoreDataFault::kRowCount);
  }
  return true;
}

void gadroCoreDataReader::TakeRows(gadroBitBuffer& lockRow, gadroBitBuffer& arrayData) {
  TurnAround(m_arrayRows);
  arrayData.AdoptBytes(std::move(m_arrayRows.bytes), static_cast<uint32_t>(m_arrayRows.count));
  m_arrayRows = gadroInOrderBits();
  lockRow = std::move(m_lockRow);
  lockRow.Flush();
}
