// The FPGA array bitstream and the lock pattern from the core data file.
#include "data/ArrayData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/CoreDataReader.h"
#include "frame/gadroInputFile.h"
#include "frame/gadroMessage.h"
#include "gadro/GadroParameterKeys.h"
#include "template/StoreLookup.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The single-device run's words for a fault of the reading rule.
void PrintFault(const std::string& fileName, const gadroCoreDataFault& fault, bool encrypted, size_t plainRowBits,
                size_t encryptedRowBits) {
  const char* file = fileName.c_str();
  const char* const onlyBits = "the file holds only the characters 0 and 1, blanks and line ends";
  switch (fault.kind) {
    case gadroCoreDataFault::kByteOrderMark:
      gadroPrintError("core data file %s:1:1: starts with a UTF-8 byte-order mark; %s\n", file,
                onlyBits);
      return;
    case gadroCoreDataFault::kCharacter:
      // Any other character once read as a 0 bit: a typo then changed the design silently.
      gadroPrintError("core data file %s:%zu:%zu: %s; %s\n", file, fault.line, fault.column,
                fault.character.c_str(), onlyBits);
      return;
    case gadroCoreDataFault::kLockRowWidth: {
      const size_t otherBits = encrypted ? plainRowBits : encryptedRowBits;
      const std::string other = otherBits == 0 ? std::string()
                                               : ", " + std::to_string(otherBits) + " when it is written " +
                                                     (encrypted ? "plain (RowBits)" : "encrypted (EncRowBits)");
      gadroPrintError("core data file %s:%zu: the lock row has %zu bits; the rows of this "
                "die have %zu bits when the core is written %s%s\n",
                file, fault.line, fault.bits, fault.expected, encrypted ? "encrypted (EncRowBits)" : "plain (RowBits)",
                other.c_str());
      return;
    }
    case gadroCoreDataFault::kRowWidth:
      gadroPrintError("core data file %s:%zu: token %zu has %zu characters, %zu expected\n", file,
                fault.line, fault.token, fault.bits, fault.expected);
      return;
    case gadroCoreDataFault::kRowCount:
      if (fault.rows > fault.expected) {
        gadroPrintError("core data file %s:%zu: token %zu is one array row more than the %zu "
                  "rows of this die (NumberOfMapRows) after the lock row\n",
                  file, fault.line, fault.token, fault.expected);
      } else {
        gadroPrintError("core data file %s holds %zu array rows after the lock row; this die "
                  "has %zu (NumberOfMapRows)\n",
                  file, fault.rows, fault.expected);
      }
      return;
    case gadroCoreDataFault::kTooFewTokens:
    case gadroCoreDataFault::kNone:
      gadroPrintError("core data file %s holds %zu token(s), at least 2 expected\n", file,
                fault.tokens);
      return;
  }
}

}  // namespace

size_t gadroDeviceDataCount(const ParameterMap* store, const std::string& name) {
  const rpParameter* found = gadroFindParameter(store, name);
  const std::string text = found == nullptr ? std::string() : found->m_text;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' && value > 0 ? static_cast<size_t>(value) : 0;
}

GadroErrorCode::GadroError_t gadroEncodeArrayData(gadroArrayState& array, gadroSecurityState& security,
                                                  ParameterMap* store, const std::string& coreFileName) {
  std::FILE* opened = nullptr;
  std::uint64_t fileSize = 0;
  std::string refusal;
  const gadroInputOpen openResult = gadroOpenInputFile(coreFileName, opened, fileSize, refusal);
  std::unique_ptr<std::FILE, FileCloser> file(opened);
  if (openResult == gadroInputOpen::kCannotOpen) {
    // refusal: "cannot be opened: <the system's words>".
    const std::size_t why = refusal.find(": ");
    gadroPrintError("cannot open the core data file %s: %s\n", coreFileName.c_str(),
              why == std::string::npos ? refusal.c_str() : refusal.c_str() + why + 2);
    return GadroErrorCode::eArrayDataError;
  }
  if (openResult != gadroInputOpen::kOpened) {
    gadroPrintError("core data file %s %s\n", coreFileName.c_str(), refusal.c_str());
    return GadroErrorCode::eArrayDataError;
  }

  // The die's rows, when its device data give them: a file of another shape would make the
  // program read past its arrays or pad rows with zeros. Encrypted rows are longer than plain ones.
  const size_t mapRows = gadroDeviceDataCount(store, gadroKey::kNumberOfMapRows);
  const size_t plainRowBits = gadroDeviceDataCount(store, gadroKey::kRowBits);
  const size_t encryptedRowBits = gadroDeviceDataCount(store, gadroKey::kEncRowBits);
  const size_t rowBits = security.m_encryptCore ? encryptedRowBits : plainRowBits;

  // The die fixes how much its core data can be; a larger file is refused before it is read.
  const std::uint64_t maxBytes = gadroCoreDataMaxBytes(mapRows, plainRowBits, encryptedRowBits);
  if (maxBytes > 0 && fileSize > maxBytes) {
    gadroPrintError("core data file %s has %llu bytes; the lock row and the %zu rows of this "
              "die (NumberOfMapRows) of at most %zu bits fill at most %llu\n",
              coreFileName.c_str(), static_cast<unsigned long long>(fileSize), mapRows,
              std::max(plainRowBits, encryptedRowBits), static_cast<unsigned long long>(maxBytes));
    return GadroErrorCode::eArrayDataError;
  }

  // The room taken at once is what a sound file needs, never what a huge one would.
  constexpr std::uint64_t kRoomWithoutDieCounts = 64u << 20;
  gadroCoreDataReader reader(mapRows, rowBits,
                             static_cast<size_t>(std::min(fileSize, maxBytes > 0 ? maxBytes / 2 : kRoomWithoutDieCounts)));
  // A block small enough to stay in the cache, left unset: the reads fill what is used of it.
  constexpr size_t kBlockBytes = size_t{128} << 10;
  const std::unique_ptr<char[]> block(new char[kBlockBytes]);
  size_t got;
  bool read = true;
  while (read && (got = std::fread(block.get(), 1, kBlockBytes, file.get())) > 0) read = reader.Read(block.get(), got);
  if (read && std::ferror(file.get())) {
    gadroPrintError("cannot read the core data file %s\n", coreFileName.c_str());
    return GadroErrorCode::eArrayDataError;
  }
  file.reset();
  if (!read || !reader.Finish()) {
    PrintFault(coreFileName, reader.Fault(), security.m_encryptCore, plainRowBits, encryptedRowBits);
    return GadroErrorCode::eArrayDataError;
  }

  reader.TakeRows(security.m_rlockPattern, array.m_arrayData);
  gadroSetBufferParameter(false, store, gadroKey::kRlockPattern, &security.m_rlockPattern);
  gadroSetParameter(gadroKey::kRlockLength, store, std::to_string(security.m_rlockPattern.GetBitCount()));
  if (!gadroSetParameter(gadroKey::kDataSize, store, std::to_string(array.m_arrayData.GetBitCount())))
    return GadroErrorCode::eSetParameterError;
  gadroSetBufferParameter(true, store, gadroKey::kData, &array.m_arrayData);
  return GadroErrorCode::eSuccess;
}
