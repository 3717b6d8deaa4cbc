// The facts of the chain writer's conditions: what a device carries comes from the flags of its
// store (for the action sections, the chain store's), and its NVM data from what was handed in.
#include "chain/ChainConditions.h"

#include "chain/ChainStore.h"
#include "gadro/GadroParameterKeys.h"
#include "template/NodeConditions.h"

namespace {
// The entry's text compared as the store's texts are; none when the store lacks the entry.
std::optional<bool> storeEquals(const ParameterMap* store, const std::string& name, const char* text) {
  const std::string* value = cbeStoreText(store, name);
  if (value == nullptr) return std::nullopt;
  return ZelvoCmp(value->c_str(), text) == 0;
}
}  // namespace

gadroConditionFacts gadroCbeFacts(const gadroChainState& chain, const ParameterMap* store, const CbeFlags& flags,
                                      bool debug) {
  gadroConditionFacts facts;
  facts.chain = true;
  facts.bsrSetIoSample = storeEquals(store, gadroKey::kDefVarPrgBsrSetIoChain, "SAMPLE");
  facts.dualKey = cbeStoreHas(store, gadroKey::kDualKeySupport);
  facts.dualKeyPassKeyOrNoCoreSec = storeEquals(store, gadroKey::kDualKeySupport, "DKPASSKEYORNOCORESEC").value_or(false);
  facts.dualKeyCoreSecNoPassKey = storeEquals(store, gadroKey::kDualKeySupport, "DKCORESECNOPASSKEY").value_or(false);
  if (const std::string* dieName = cbeStoreText(store, gadroKey::kDeviceIntName)) facts.dieName = *dieName;

  facts.securitySetting = flags.writeSecHeader;
  facts.keyData = cbeStoreHas(store, gadroKey::kKdata);
  facts.designKey = cbeStoreHas(store, gadroKey::kDmk);
  facts.passKey = flags.writePassCode;
  facts.writesCore = flags.writeCore;
  facts.writesFrom = flags.writeFrom;
  facts.encryptCore = flags.encryptCore;
  facts.encryptFrom = flags.encryptFrom;
  // Serialised FROM content is never written in a chain.
  facts.serialFrom = false;
  facts.serial = gadroConditionFacts::Serial::kUntested;
  facts.notFirstDevice = chain.m_cbeDeviceIndex != chain.m_firstTargetDevId;
  facts.debug = debug;

  // A device named (1 or more): its own NVM data; otherwise that of any device of the chain.
  if (chain.m_cbeDeviceIndex >= 1) {
    const std::vector<cbeNvmModuleData>* modules = chain.DeviceNvmModules(chain.m_cbeDeviceIndex);
    facts.nvm = modules != nullptr;
    facts.nvmEncrypted = isAnyEncNvm(modules);
    facts.nvmPlain = isAnyPlainNvm(modules);
  } else {
    facts.nvm = chain.AnyDeviceNvm();
    facts.nvmEncrypted = chain.AnyNvmInForm(true);
    facts.nvmPlain = chain.AnyNvmInForm(false);
  }
  facts.usercode = !storeEquals(store, gadroKey::kUsercode, "00000000").value_or(false);
  return facts;
}
