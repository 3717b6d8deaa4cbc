// The generator's classification members, answered by the device profile.
#include "GadroGenerator.h"
#include "device/DeviceProfile.h"

int GadroGenerator::ConvertPackageType(const char* packageName) const {
  return packageName == nullptr ? 0 : GadroDeviceInfo::GetK5ExtPackageEnum(packageName);
}

// A host's question outside a generation: the configuration as it stands now.
bool GadroGenerator::IsArmPart() { return gadroReadDeviceProfile().m_armPart; }

bool GadroGenerator::gadroSkipDevice(const std::string& dieName, const std::string& deviceList) const {
  return !gadroDeviceListNames(deviceList, dieName);
}
