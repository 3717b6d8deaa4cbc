// The host's entry point for one single-device generation.
#include "gadro/GadroGeneratorInterface.h"

#include <new>

#include <xercesc/util/OutOfMemoryException.hpp>

#include "GadroGenerator.h"

GadroGeneratorInterface::GadroGeneratorInterface() {}
GadroGeneratorInterface::~GadroGeneratorInterface() {}

GadroErrorCode::GadroError_t GadroGeneratorInterface::GenerateProgramFile(const GadroParameterData* parameterData) {
  if (parameterData == nullptr) return GadroErrorCode::eNullParameterData;
  GadroGenerator generator;
  GadroErrorCode::GadroError_t result = GadroErrorCode::eSuccess;
  try {
    result = generator(*parameterData);
  } catch (const xercesc::OutOfMemoryException&) {
    throw std::bad_alloc();
  }
  // A failed run keeps the checksum of the last run that computed one.
  if (const char* checksum = generator.GetDesignChecksum()) m_designChecksum = checksum;
  return result;
}

const char* GadroGeneratorInterface::GetDesignChecksum() const {
  return m_designChecksum.empty() ? nullptr : m_designChecksum.c_str();
}
