// The facts of the single-device writer's conditions: its prepared data and the configuration.
#include "template/SingleDeviceFacts.h"

#include "config/gadroConfig.h"
#include "data/ArrayState.h"
#include "data/FromState.h"
#include "data/NvmData.h"
#include "data/NvmState.h"
#include "data/SecurityState.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroParameterData.h"

gadroConditionFacts gadroDeviceFacts(const gadroDeviceRecords& device) {
  gadroConditionFacts facts;
  const gadroDeviceProfile& profile = device.profile;
  const gadroSecurityState& security = device.security;
  const gadroNvmState& nvm = device.nvm;
  const std::size_t filePages = device.from.m_fromFilePages.size();
  const bool aesKey = !security.m_aesKeys.empty();

  facts.bsrSetIoSample = gadroDefEquals("PRG_BSR_SET_IO", "SAMPLE");
  const bool coreEncrypted = device.parameterData.IsEncryptCore();
  facts.dualKey = profile.DualKeys();
  facts.dualKeyPassKeyOrNoCoreSec = facts.dualKey && (security.m_programSecuritySetting || !coreEncrypted);
  facts.dualKeyCoreSecNoPassKey = facts.dualKey && !security.m_programSecuritySetting && coreEncrypted;
  if (profile.m_hasDieInt) facts.dieName = profile.m_dieInt;

  facts.securitySetting = security.m_programSecuritySetting;
  facts.keyData = aesKey;
  facts.designKey = aesKey;
  facts.passKey = static_cast<bool>(security.m_passKey);
  facts.writesCore = !device.array.m_arrayData.empty();
  facts.writesFrom = filePages != 0;
  facts.encryptCore = security.m_encryptCore;
  facts.encryptFrom = security.m_encryptFrom;
  facts.serialFrom = filePages > 1;
  using Serial = gadroConditionFacts::Serial;
  facts.serial = filePages < 2 ? Serial::kNone : profile.m_smaSupport ? Serial::kSma : Serial::kGeneric;
  facts.debug = device.debug;

  facts.nvm = nvm.m_nvmDataHandler && nvm.m_nvmDataHandler->GetNumOfNvmPartition() != 0;
  if (nvm.m_curNvmModule != nullptr) {
    facts.nvmEncrypted = nvm.m_curNvmModule->m_encDataStream.GetBitCount() != 0;
    facts.nvmPlain = nvm.m_curNvmModule->m_dataStream.GetBitCount() != 0;
  } else {
    facts.nvmEncrypted = gadroAnyNvmInForm(nvm, true);
    facts.nvmPlain = gadroAnyNvmInForm(nvm, false);
  }
  const GadroDeviceInfo& info =
      profile.m_deviceInfo != nullptr ? *profile.m_deviceInfo : device.parameterData.GetDeviceInfo();
  facts.usercode = !info.GetUsercode().empty();
  return facts;
}

bool gadroSkip(xercesc::DOMNode* node, gadroDOMDoc& document, const gadroDeviceRecords& device) {
  return gadroConditionsSkip(node, document, gadroDeviceFacts(device));
}
