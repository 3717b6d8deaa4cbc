// The facts of the single-device writer's conditions: its prepared data and the configuration.
#include "GadroGenerator.h"
#include "config/gadroConfig.h"
#include "data/NvmData.h"
#include "template/NodeConditions.h"

bool GadroGenerator::IsAnyNvmInForm(bool encrypted) {
  if (m_writerHooks) return m_writerHooks->AnyNvmInForm(encrypted);
  return gadroAnyNvmInForm(m_nvm, encrypted);
}

bool GadroGenerator::IsAnyEncNvm() { return IsAnyNvmInForm(true); }
bool GadroGenerator::IsAnyPlainNvm() { return IsAnyNvmInForm(false); }

gadroConditionFacts GadroGenerator::gadroDeviceFacts() {
  gadroConditionFacts facts;
  const std::size_t filePages = m_from.m_fromFilePages.size();
  const bool aesKey = !m_security.m_aesKeys.empty();

  facts.bsrSetIoSample = gadroDefEquals("PRG_BSR_SET_IO", "SAMPLE");
  const bool coreEncrypted = m_parameterData.IsEncryptCore();
  facts.dualKey = m_profile.DualKeys();
  facts.dualKeyPassKeyOrNoCoreSec = facts.dualKey && (m_security.m_programSecuritySetting || !coreEncrypted);
  facts.dualKeyCoreSecNoPassKey = facts.dualKey && !m_security.m_programSecuritySetting && coreEncrypted;
  if (m_profile.m_hasDieInt) facts.dieName = m_profile.m_dieInt;

  facts.securitySetting = m_security.m_programSecuritySetting;
  facts.keyData = aesKey;
  facts.designKey = aesKey;
  facts.passKey = static_cast<bool>(m_security.m_passKey);
  facts.writesCore = !m_array.m_arrayData.empty();
  facts.writesFrom = filePages != 0;
  facts.encryptCore = m_security.m_encryptCore;
  facts.encryptFrom = m_security.m_encryptFrom;
  facts.serialFrom = filePages > 1;
  using Serial = gadroConditionFacts::Serial;
  facts.serial = filePages < 2 ? Serial::kNone : m_profile.m_smaSupport ? Serial::kSma : Serial::kGeneric;
  facts.debug = m_debug;

  facts.nvm = m_nvm.m_nvmDataHandler && m_nvm.m_nvmDataHandler->GetNumOfNvmPartition() != 0;
  if (m_nvm.m_curNvmModule != nullptr) {
    facts.nvmEncrypted = m_nvm.m_curNvmModule->m_encDataStream.GetBitCount() != 0;
    facts.nvmPlain = m_nvm.m_curNvmModule->m_dataStream.GetBitCount() != 0;
  } else {
    facts.nvmEncrypted = IsAnyEncNvm();
    facts.nvmPlain = IsAnyPlainNvm();
  }
  const GadroDeviceInfo& info = m_profile.m_deviceInfo != nullptr ? *m_profile.m_deviceInfo : m_parameterData.GetDeviceInfo();
  facts.usercode = !info.GetUsercode().empty();
  return facts;
}

bool GadroGenerator::gadroSkip(xercesc::DOMNode* node, gadroDOMDoc& document) {
  return gadroConditionsSkip(node, document, gadroDeviceFacts());
}
