#pragma once
// Encoder of the STAPL compressed Boolean array form ("@" followed by 6-bit characters).
#include <cstdint>
#include <string>

class gadroBitBuffer;

class CompressedString {
 public:
  explicit CompressedString(int capacityHint);
  ~CompressedString();
  CompressedString(const CompressedString&) = delete;
  CompressedString& operator=(const CompressedString&) = delete;

  // The text of the buffer's bytes, first to last; empty for a buffer without bytes.
  const std::string& Encode(const gadroBitBuffer& buffer);
  const std::string& Encode(const unsigned char* bytes, int length);
  // The same text, the input parsed in parts of partBytes bytes at once (0: in one part).
  const std::string& Encode(const unsigned char* bytes, int length, int partBytes);

  // Inputs above this many bytes are parsed in parts of it on several threads.
  static constexpr int kDefaultPartBytes = 256 * 1024;

  // The text of the last Encode, moved out: the encoder is left empty.
  std::string TakeText();

  // Capacity hint for a buffer of bitCount bits, as the writer passes it.
  static int CapacityHint(uint32_t bitCount);

 private:
  std::string m_text;
};
