#pragma once
// The core data file as the library reads it: a host that hands a device's rows over as texts (a
// chain builder) reads the file by the same rule as the single-device run.
#include <cstddef>
#include <string>

#include "gadro/GadroExport.h"

// A core data file's rows as the device's own program carries them: the lock row ("rlockPattern",
// "rlockLength"), the array rows ("Data", "DataSize") and the design checksum of the user row
// ("hexChecksum"); hexadecimal texts, most significant digit first, on one line.
struct GadroCbeCoreData {
  std::string lockPattern;
  int lockBits = 0;
  std::string data;
  int dataBits = 0;
  std::string checksum;
};

// Why a core data file cannot be read, and where, for the caller to word. Lines and columns count
// from 1; token 1 is the lock row, token 2 the first array row.
struct GadroCbeCoreDataFault {
  enum Kind {
    kNone,
    kByteOrderMark,  // the file starts with a UTF-8 byte-order mark (line 1, column 1)
    kCharacter,      // at line and column, a character other than 0, 1 and blanks, named by character
    kLockRowWidth,   // the lock row (at line) has bits; the die's rows have expected
    kRowWidth,       // token (at line) has bits; the lock row has expected
    kTooFewTokens,   // the file holds tokens tokens, fewer than a lock row and one array row
    kRowCount,       // the file holds rows array rows; the die has expected. When rows is more,
                     // token and line are the first one too many (the rest is only counted).
  };
  Kind kind = kNone;
  std::size_t line = 0;
  std::size_t column = 0;
  std::size_t token = 0;
  std::size_t bits = 0;
  std::size_t tokens = 0;
  std::size_t rows = 0;
  std::size_t expected = 0;
  std::string character;  // "character 'x'" or "character code 0xE9"
};

class GADRO_EXPORT GadroCoreDataFile {
 public:
  // The most bytes a core data file of a die can hold: its lock row and mapRows rows of at most the
  // wider of plainRowBits and encRowBits bits, each bit followed by at most as many blanks. 0 when
  // the die gives no such counts (0 for each it lacks).
  static std::size_t MaxBytes(std::size_t mapRows, std::size_t plainRowBits, std::size_t encRowBits);
  // Reads the text of a core data file as the single-device run reads it: mapRows array rows and
  // rows of rowBits bits (the die's RowBits, or EncRowBits for the encrypted rows of an encrypted
  // core, which are handed over as the file holds them), where the die gives them (0: any). False
  // with fault set when the text is no such file.
  static bool ReadPlain(const std::string& text, std::size_t mapRows, std::size_t rowBits, GadroCbeCoreData& data,
                        GadroCbeCoreDataFault& fault);
};
