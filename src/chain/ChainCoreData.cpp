// Core data the chain builder hands in as text values: read by the rule of the single-device run,
// so that a chain device carries the rows and the checksum its own program would.
#include "GadroGenerator.h"
#include "chain/ChainValueText.h"
#include "data/CoreDataReader.h"
#include "gadro/GadroCbeInterface.h"

std::size_t GadroCbeInterface::CoreDataMaxBytes(std::size_t mapRows, std::size_t plainRowBits,
                                                std::size_t encRowBits) {
  return static_cast<std::size_t>(gadroCoreDataMaxBytes(mapRows, plainRowBits, encRowBits));
}

bool GadroCbeInterface::ReadPlainCoreData(const std::string& text, std::size_t mapRows, std::size_t rowBits,
                                          GadroCbeCoreData& data, GadroCbeCoreDataFault& fault) {
  gadroCoreDataReader reader(mapRows, rowBits, text.size());
  if (!reader.Read(text.data(), text.size()) || !reader.Finish()) {
    fault = reader.Fault();
    return false;
  }
  // The rows go where a generation keeps them, for the checksum it states in the user row.
  GadroGenerator generator;
  reader.TakeRows(generator.m_rlockPattern, generator.m_arrayData);
  data.lockPattern = cbeHexLine(generator.m_rlockPattern);
  data.lockBits = static_cast<int>(generator.m_rlockPattern.GetBitCount());
  data.data = cbeHexLine(generator.m_arrayData);
  data.dataBits = static_cast<int>(generator.m_arrayData.GetBitCount());
  data.checksum = GadroGenerator::HexString(generator.ComputeDesignChecksum(), std::string()).GetStr();
  return true;
}
