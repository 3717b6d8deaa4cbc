// Bit buffers, the loading of 0/1 texts and the block rule for 128-bit cipher blocks.
#include "data/gadroBitBuffer.h"

#include <cstring>

#include <algorithm>
#include <string>
#include <utility>

gadroBitBuffer::gadroBitBuffer() : m_bitMask(1), m_pendingByte(0), m_bitCount(0) {}

// Each new bit enters at bit 7 and earlier ones move down, so a completed byte holds its first
// bit at bit 0.
void gadroBitBuffer::pushBit(bool bit) {
  m_pendingByte >>= 1;
  if (bit) m_pendingByte |= 0x80;
  m_bitMask = static_cast<uint8_t>(m_bitMask << 1);
  if (m_bitMask == 0) {
    m_bytes.push_back(static_cast<unsigned char>(m_pendingByte));
    m_pendingByte = 0;
    m_bitMask = 1;
  }
}

void gadroBitBuffer::AppendBit(int bit) {
  ++m_bitCount;
  pushBit(bit != 0);
}

void gadroBitBuffer::AppendBits(uint32_t value, int n) {
  if (n <= 0) return;
  if (n > 32) n = 32;
  m_bitCount += static_cast<uint32_t>(n);
  // With no bits waiting, whole bytes land as their bit-reversed values, one push each.
  if (m_bitMask == 1 && n % 8 == 0) {
    for (int shift = n - 8; shift >= 0; shift -= 8)
      m_bytes.push_back(gadroBitReverse(static_cast<unsigned char>(value >> shift)));
    return;
  }
  for (int i = n - 1; i >= 0; --i) pushBit(((value >> i) & 1u) != 0);
}

void gadroBitBuffer::AppendBytes(const unsigned char* bytes, int length) {
  if (bytes == nullptr || length <= 0) return;
  if (m_bitMask == 1) {
    m_bytes.reserve(m_bytes.size() + static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) m_bytes.push_back(gadroBitReverse(bytes[i]));
    m_bitCount += 8u * static_cast<uint32_t>(length);
    return;
  }
  for (int i = 0; i < length; ++i) AppendBits(bytes[i], 8);
}

void gadroBitBuffer::AppendByteLsbFirst(unsigned char value) {
  if (m_bitMask == 1) {
    m_bytes.push_back(value);
    m_bitCount += 8;
  } else {
    AppendBits(gadroBitReverse(value), 8);
  }
}

void gadroBitBuffer::AppendBytesLsbFirst(const unsigned char* bytes, std::size_t length) {
  if (bytes == nullptr || length == 0) return;
  if (m_bitMask != 1) {
    for (std::size_t i = 0; i < length; ++i) AppendBits(gadroBitReverse(bytes[i]), 8);
    return;
  }
  ReserveMore(length);
  m_bytes.insert(m_bytes.end(), bytes, bytes + length);
  m_bitCount += 8u * static_cast<uint32_t>(length);
}

void gadroBitBuffer::Flush() {
  if (m_bitMask == 1) return;
  while (m_bitMask != 0) {
    m_pendingByte >>= 1;
    m_bitMask = static_cast<uint8_t>(m_bitMask << 1);
  }
  m_bytes.push_back(static_cast<unsigned char>(m_pendingByte));
  m_pendingByte = 0;
  m_bitMask = 1;
}

void gadroBitBuffer::AdoptBytes(std::vector<unsigned char>&& bytes, uint32_t bitCount) {
  m_bytes = std::move(bytes);
  m_bitMask = 1;
  m_pendingByte = 0;
  m_bitCount = bitCount;
}

void gadroBitBuffer::Clear(bool keepCapacity) {
  if (keepCapacity) {
    m_bytes.clear();
  } else {
    std::vector<unsigned char>().swap(m_bytes);
  }
  m_bitMask = 1;
  m_pendingByte = 0;
  m_bitCount = 0;
}

void gadroBitBuffer::ReserveMore(std::size_t extra) {
  const std::size_t needed = m_bytes.size() + extra;
  if (needed > m_bytes.capacity()) m_bytes.reserve(std::max(needed, 2 * m_bytes.capacity()));
}

uint32_t gadroBitBuffer::ReadBits(unsigned hi, unsigned lo) const {
  if (lo > hi) return 0;
  if (static_cast<uint64_t>(hi) + 1 > m_bitCount) return 0;
  if (hi - lo + 1 > 32) return 0;
  // Gather the (at most five) bytes that hold the field, then shift it down; bits still waiting
  // in the partial byte are not in the byte sequence and read as 0.
  const std::size_t first = lo / 8;
  const std::size_t last = hi / 8;
  uint64_t window = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The SVF writer reads every row this way: one load where eight bytes are at hand.
  if (first + sizeof window <= m_bytes.size()) {
    std::memcpy(&window, m_bytes.data() + first, sizeof window);
  } else
#endif
  {
    for (std::size_t i = first; i <= last && i < m_bytes.size(); ++i)
      window |= static_cast<uint64_t>(m_bytes[i]) << (8 * (i - first));
  }
  const unsigned width = hi - lo + 1;
  window >>= lo % 8;
  return static_cast<uint32_t>(width == 32 ? window : window & ((uint64_t{1} << width) - 1));
}

unsigned char gadroBitReverse(unsigned char value) {
  unsigned v = value;
  v = ((v & 0xF0u) >> 4) | ((v & 0x0Fu) << 4);
  v = ((v & 0xCCu) >> 2) | ((v & 0x33u) << 2);
  v = ((v & 0xAAu) >> 1) | ((v & 0x55u) << 1);
  return static_cast<unsigned char>(v);
}

void gadroBufferToBlock(const gadroBitBuffer& buffer, unsigned char block[16]) {
  const std::size_t count = buffer.size();
  for (std::size_t k = 0; k < 16; ++k) block[k] = k < count ? buffer[count - 1 - k] : 0;
}

void gadroAppendBlock(gadroBitBuffer& buffer, const unsigned char block[16]) {
  for (int i = 0; i < 16; ++i) buffer.AppendByteLsbFirst(block[15 - i]);
}

void str2Buff(gadroBitBuffer& buffer, const std::string& text) {
  std::size_t remaining = text.size();
  while (remaining >= 8) {
    unsigned byte = 0;
    // The rightmost character of the group is bit 7 of the byte, which AppendBits puts first.
    for (int j = 0; j < 8; ++j)
      if (text[remaining - 1 - static_cast<std::size_t>(j)] == '1') byte |= 0x80u >> j;
    buffer.AppendBits(byte, 8);
    remaining -= 8;
  }
}
