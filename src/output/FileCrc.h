#pragma once
// The running CRC of a STAPL file: every character of the program text is fed to it on its way to
// the file (output/OutputPath.cpp), and its value closes the file ("FileCRC").
#include <cstddef>
#include <cstdint>

class ccitt_crc {
 public:
  ccitt_crc();
  void init_crc();
  void compute_crc(unsigned char byte);
  // Feeds the characters in their order; a carriage return is left out.
  void compute_crc(const char* text, std::size_t length);
  uint16_t crc_value() const;

  uint16_t m_register;
};
