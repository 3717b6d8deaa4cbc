// The host's entry point for one single-device generation.
#include "gadro/GadroGeneratorInterface.h"

#include <memory>
#include <new>

#include "GadroGenerator.h"
#include "frame/gadroFault.h"

GadroGeneratorInterface::GadroGeneratorInterface() {}
GadroGeneratorInterface::~GadroGeneratorInterface() {}

GadroErrorCode::GadroError_t GadroGeneratorInterface::GenerateProgramFile(const GadroParameterData* parameterData) {
  if (parameterData == nullptr) return GadroErrorCode::eNullParameterData;
  // Every fault of the run becomes its result; the host sees no exception.
  try {
    const std::unique_ptr<GadroGenerator> generator(new GadroGenerator);
    const GadroErrorCode::GadroError_t result = (*generator)(*parameterData);
    // A failed run keeps the checksum of the last run that computed one.
    if (const char* checksum = generator->GetDesignChecksum()) m_designChecksum = checksum;
    return result;
  } catch (...) {
    return gadroReportFault();
  }
}

const char* GadroGeneratorInterface::GetDesignChecksum() const {
  return m_designChecksum.empty() ? nullptr : m_designChecksum.c_str();
}
