/*
 * Answers lookups over one chain record: the store that carries a target ID, the modules under a
 * device number, and whether encrypted or plain NVM data exists among them. The chain-wide NVM
 * questions walk the device slots through the same range-checked lookup, so an empty slot counts
 * as no data. Registering a store hands its ownership to the record and redirects the caller's
 * current pointer.
 */
#include "chain/ChainState.h"

#include "gadro/GadroParameterKeys.h"
#include "host/ZelvoText.h"
#include "template/StoreLookup.h"

ParameterMap* gadroChainState::DeviceStore(int deviceTargetId) const {
  for (const auto& store : m_cbeParameterMaps) {
    const rpParameter* found = gadroFindParameter(store.get(), gadroKey::kDeviceTargetId);
    if (found != nullptr && ZelvoAToI(found->m_text.c_str()) == deviceTargetId) return store.get();
  }
  return nullptr;
}

const std::vector<cbeNvmModuleData>* gadroChainState::DeviceNvmModules(int device) const {
  // The slots run from 0 to m_cbeDeviceCount inclusive: with a count of 3, device 3 is valid and 4
  // is not.
  if (m_cbeNvmModules == nullptr || device < 0 || device > m_cbeDeviceCount) return nullptr;
  return m_cbeNvmModules[device].get();
}

bool gadroChainState::AnyDeviceNvm() const {
  for (int device = 0; device <= m_cbeDeviceCount; ++device)
    if (DeviceNvmModules(device) != nullptr) return true;
  return false;
}

bool gadroChainState::AnyNvmInForm(bool encrypted) const {
  for (int device = 0; device <= m_cbeDeviceCount; ++device) {
    const std::vector<cbeNvmModuleData>* modules = DeviceNvmModules(device);
    if (encrypted ? isAnyEncNvm(modules) : isAnyPlainNvm(modules)) return true;
  }
  return false;
}

bool SetMapParameter(gadroChainState& chain, ParameterMap*& current, ParameterMap* store) {
  if (store == nullptr) return false;
  bool listed = false;
  // Listing the same pointer twice would give it two unique_ptr owners, and it would be deleted
  // twice.
  for (const auto& known : chain.m_cbeParameterMaps)
    if (known.get() == store) listed = true;
  if (!listed) chain.m_cbeParameterMaps.emplace_back(store);
  current = store;
  return true;
}

bool isAnyEncNvm(const std::vector<cbeNvmModuleData>* modules) {
  if (modules == nullptr) return false;
  for (const cbeNvmModuleData& record : *modules)
    if (record.m_encDataStream != nullptr) return true;
  return false;
}

bool isAnyPlainNvm(const std::vector<cbeNvmModuleData>* modules) {
  if (modules == nullptr) return false;
  for (const cbeNvmModuleData& record : *modules)
    if (record.m_dataStream != nullptr) return true;
  return false;
}
