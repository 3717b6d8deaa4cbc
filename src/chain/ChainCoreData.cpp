// Core data the chain builder hands in as text values: read by the rule of the single-device run,
// so that a chain device carries the rows and the checksum its own program would.
#include "chain/ChainValueText.h"
#include "data/CoreDataReader.h"
#include "data/gadroBitBuffer.h"
#include "frame/gadroFault.h"
#include "gadro/GadroCoreData.h"
#include "output/HexString.h"
#include "template/HeaderValues.h"

std::size_t GadroCoreDataFile::MaxBytes(std::size_t mapRows, std::size_t plainRowBits, std::size_t encRowBits) {
  return static_cast<std::size_t>(gadroCoreDataMaxBytes(mapRows, plainRowBits, encRowBits));
}

bool GadroCoreDataFile::ReadPlain(const std::string& text, std::size_t mapRows, std::size_t rowBits,
                                  GadroCbeCoreData& data, GadroCbeCoreDataFault& fault) {
  return gadroNoThrow(false, [&] {
    gadroCoreDataReader reader(mapRows, rowBits, text.size());
    if (!reader.Read(text.data(), text.size()) || !reader.Finish()) {
      fault = reader.Fault();
      return false;
    }
    gadroBitBuffer lockPattern;
    gadroBitBuffer arrayData;
    reader.TakeRows(lockPattern, arrayData);
    data.lockPattern = cbeHexLine(lockPattern);
    data.lockBits = static_cast<int>(lockPattern.GetBitCount());
    data.data = cbeHexLine(arrayData);
    data.dataBits = static_cast<int>(arrayData.GetBitCount());
    // The checksum a generation states in the user row.
    data.checksum = HexString(gadroDesignChecksum(arrayData), std::string()).GetStr();
    return true;
  });
}
