#pragma once
// Append-only bit sequence packed into bytes: stream bit i is bit (i mod 8) of byte (i div 8).
// The bytes and the partial byte change only through the append operations, so the bit count
// always tells how many bits the bytes hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class gadroBitBuffer {
 public:
  gadroBitBuffer();

  void AppendBit(int bit);
  // Bits n-1 down to 0 of value (most significant of them first); n from 1 to 32.
  void AppendBits(uint32_t value, int n);
  // AppendBits(byte, 8) for each byte in order.
  void AppendBytes(const unsigned char* bytes, int length);
  // The eight bits of value, bit 0 first: with no bits waiting the byte is stored as it is.
  void AppendByteLsbFirst(unsigned char value);
  // AppendByteLsbFirst for each byte in order, in one step.
  void AppendBytesLsbFirst(const unsigned char* bytes, std::size_t length);
  // Completes a partial byte with the waiting bits at its low end; the bit count is unchanged.
  void Flush();
  // Holds bitCount bits from bytes, taken over without a copy: (bitCount + 7) / 8 bytes, the bits
  // of the last byte past bitCount zero; no bit waits afterwards, as after Flush.
  void AdoptBytes(std::vector<unsigned char>&& bytes, uint32_t bitCount);
  // Back to the empty state; keepCapacity keeps the allocation for a buffer that is refilled often.
  void Clear(bool keepCapacity = false);
  // Room for extra more bytes, grown geometrically so that many small appends stay linear.
  void ReserveMore(std::size_t extra);
  // Stream bits lo..hi as a number (bit lo least significant); 0 when lo > hi, when hi is past
  // the bit count or when the range is wider than 32 bits.
  uint32_t ReadBits(unsigned hi, unsigned lo) const;

  // Bits appended since construction or the last Clear, the waiting ones included.
  uint32_t GetBitCount() const { return m_bitCount; }
  // The completed bytes; bits still waiting for a full byte are not among them.
  const std::vector<unsigned char>& GetBytes() const { return m_bytes; }
  std::size_t size() const { return m_bytes.size(); }
  bool empty() const { return m_bytes.empty(); }
  unsigned char operator[](std::size_t index) const { return m_bytes[index]; }
  const unsigned char* data() const { return m_bytes.data(); }

 private:
  void pushBit(bool bit);

  std::vector<unsigned char> m_bytes;
  uint8_t m_bitMask;  // one-hot: 1 when no bit waits, 2^k when k bits wait
  int32_t m_pendingByte;
  uint32_t m_bitCount;
};

// The block rule for 128-bit cipher blocks (B[0] most significant, as in FIPS-197).
// Buffer to block: B[k] = byte (size - 1 - k); bytes the buffer lacks are 0.
void gadroBufferToBlock(const gadroBitBuffer& buffer, unsigned char block[16]);
// Block to buffer: appends B[15], B[14], ..., B[0] as bytes (the buffer must hold no waiting bits).
void gadroAppendBlock(gadroBitBuffer& buffer, const unsigned char block[16]);
// Reverses the bit order of a byte: bit 0 becomes bit 7.
unsigned char gadroBitReverse(unsigned char value);
// Appends a text of '0' and '1' characters in groups of 8 from its end: each group's rightmost
// character is the first bit appended; a group of fewer than 8 at the start is left out.
void str2Buff(gadroBitBuffer& buffer, const std::string& text);
