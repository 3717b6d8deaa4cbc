#pragma once
// How a core data file is read: tokens of "0" and "1" separated by blanks, the lock row first,
// then the array rows, all as wide as the lock row, in the die's shape where its device data give
// one. The single-device run (data/ArrayData.cpp) and the chain builder
// (GadroCoreDataFile::ReadPlain, gadro/GadroCoreData.h) read by this one rule and word its faults each for its
// own user.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/gadroBitBuffer.h"
#include "gadro/GadroCoreData.h"

using gadroCoreDataFault = GadroCbeCoreDataFault;

// The most bytes a core data file of the die can hold: the lock row and the mapRows rows of at
// most the wider of the two row widths, each bit followed by at most as many blanks and line
// ends; 0 when the die gives no rows or no widths.
uint64_t gadroCoreDataMaxBytes(uint64_t mapRows, uint64_t plainRowBits, uint64_t encRowBits);

// The bits of one text, as appended: bit j is bit (j mod 8) of byte (j div 8).
struct gadroInOrderBits {
  std::vector<unsigned char> bytes;
  size_t count = 0;
  void Append(const char* text, size_t length);
};

class gadroCoreDataReader {
 public:
  // mapRows and rowBits: the die's array rows and row width, 0 where it gives none. The room taken
  // at once for the rows is reserveBytes, what a sound file needs and never what a huge one would.
  gadroCoreDataReader(size_t mapRows, size_t rowBits, size_t reserveBytes);

  // The file's next bytes; false at the first fault (Fault()), after which nothing more is read.
  bool Read(const char* block, size_t size);
  // After the last bytes: false when the file as a whole is at fault.
  bool Finish();
  const gadroCoreDataFault& Fault() const { return m_fault; }

  // After Finish: the lock row and the array rows as a program holds them, each row and the rows
  // from the last character to the first. The reader gives its rows away.
  void TakeRows(gadroBitBuffer& lockRow, gadroBitBuffer& arrayData);

 private:
  // The token's characters: in the block read, or gathered in m_token when a block cut it.
  bool EndToken(const char* token, size_t length);
  bool Fail(gadroCoreDataFault::Kind kind);
  // A fault of the token just ended.
  bool FailAtToken(gadroCoreDataFault::Kind kind, size_t bits, size_t expected);

  const size_t m_mapRows;
  const size_t m_rowBits;
  gadroCoreDataFault m_fault;
  std::string m_token;      // the characters of the token being read
  gadroBitBuffer m_lockRow;
  gadroInOrderBits m_arrayRows;
  size_t m_tokenLength = 0;  // of the first token
  size_t m_tokenCount = 0;
  size_t m_line = 1;         // of the next character
  size_t m_column = 1;       // of the next character, counted from 1
  size_t m_tokenLine = 1;    // where the token being read starts
  bool m_started = false;    // whether any bytes were read
  // Past the die's rows the rest of the file is only counted, for the message: set by then.
  bool m_counting = false;
  bool m_inToken = false;
};
