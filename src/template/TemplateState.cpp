#include "template/TemplateState.h"

#include "device/DeviceProfile.h"

const char* gadroTemplateStandard(const gadroDeviceProfile& profile) {
  return profile.m_earlySiliconFlow ? "JESD71_ES" : "JESD71";
}

bool gadroChooseAlgoTemplate(gadroTemplateState& templates, const gadroDeviceProfile& profile) {
  templates.m_staplStandard = "JESD71";
  const auto entry = templates.m_algoTemplates.find(gadroTemplateStandard(profile));
  if (entry == templates.m_algoTemplates.end()) return false;
  templates.m_algoTemplateFile = entry->second;
  return true;
}
