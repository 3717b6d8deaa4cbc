// Construction and destruction of the generator, and its members that the facades call outside a
// generation (stores, checksum, classification).
#include "GadroGenerator.h"

#include <cstdio>

#include "data/NvmData.h"
#include "gadro/GadroParameterKeys.h"
#include "host/ZelvoText.h"
#include "output/OutputPath.h"
#include "template/StoreLookup.h"

using GadroErrorCode::GadroError_t;

GadroGenerator::GadroGenerator()
    : m_store(new ParameterMap), m_parameters(m_store.get()), m_debug(false), m_writerHooks(nullptr) {}

// Owned objects are held by smart pointers; the key blocks wipe themselves on release.
GadroGenerator::~GadroGenerator() { gadroCloseProgFile(m_output); }

void GadroGenerator::SetDeviceInfo(const GadroDeviceInfo* deviceInfo) { m_profile.m_deviceInfo = deviceInfo; }
const GadroDeviceInfo* GadroGenerator::GetDeviceInfo() const { return m_profile.m_deviceInfo; }

void GadroGenerator::OpenProgFile(const char* fileName) { gadroOpenProgFile(m_output, fileName); }

void GadroGenerator::CloseProgFile() { gadroCloseProgFile(m_output); }

int GadroGenerator::GetOutputFileIOStatus() const { return m_output.m_progFile.fail() ? 1 : 0; }

ParameterMap* GadroGenerator::GetMapParameter() { return m_parameters; }

const char* GadroGenerator::GetDesignChecksum() {
  const rpParameter* found = gadroFindParameter(m_parameters, gadroKey::kHexChecksum);
  return found != nullptr ? found->m_text.c_str() : nullptr;
}

// The classification members, answered by the device profile.
int GadroGenerator::ConvertPackageType(const char* packageName) const {
  return packageName == nullptr ? 0 : GadroDeviceInfo::GetK5ExtPackageEnum(packageName);
}

// A host's question outside a generation: the configuration as it stands now.
bool GadroGenerator::IsArmPart() { return gadroReadDeviceProfile().m_armPart; }

