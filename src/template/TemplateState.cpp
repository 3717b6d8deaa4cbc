#include "template/TemplateState.h"

#include "device/DeviceProfile.h"

bool gadroChooseAlgoTemplate(gadroTemplateState& templates, const gadroDeviceProfile& profile) {
  templates.m_staplStandard = "JESD71";
  const auto entry = templates.m_algoTemplates.find(profile.TemplateStandard());
  if (entry == templates.m_algoTemplates.end()) return false;
  templates.m_algoTemplateFile = entry->second;
  return true;
}
