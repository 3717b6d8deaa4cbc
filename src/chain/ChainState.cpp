#include "chain/ChainState.h"

#include <new>
#include <utility>

bool gadroChainState::InitNvmModules(int deviceCount) {
  // The array holds one slot per device number from 0 to deviceCount.
  if (deviceCount < 0 || deviceCount == INT32_MAX) return false;
  m_cbeNvmModules.reset(new (std::nothrow) std::unique_ptr<std::vector<cbeNvmModuleData>>[deviceCount + 1]());
  m_cbeDeviceCount = m_cbeNvmModules == nullptr ? 0 : deviceCount;
  return m_cbeNvmModules != nullptr;
}

bool gadroChainState::AddNvmModule(int device, cbeNvmModuleData record) {
  if (m_cbeNvmModules == nullptr || device < 0 || device > m_cbeDeviceCount) return false;
  std::unique_ptr<std::vector<cbeNvmModuleData>>& slot = m_cbeNvmModules[device];
  if (slot == nullptr) {
    slot.reset(new (std::nothrow) std::vector<cbeNvmModuleData>);
    if (slot == nullptr) return false;
  }
  if (record.m_numPartitions <= 0) record.m_numPartitions = -1;
  slot->push_back(std::move(record));
  return true;
}

const std::vector<cbeNvmModuleData>* gadroChainState::DeviceNvmModules(int device) const {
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

std::vector<RegionInfo>* gadroChainState::Regions(int device, bool create) {
  if (m_cbeRegionInfos == nullptr) {
    m_cbeRegionInfos.reset(new (std::nothrow) std::map<int, std::unique_ptr<std::vector<RegionInfo>>>);
    if (m_cbeRegionInfos == nullptr) return nullptr;
  }
  const auto entry = m_cbeRegionInfos->find(device);
  if (entry != m_cbeRegionInfos->end()) return entry->second.get();
  if (!create) return nullptr;
  std::unique_ptr<std::vector<RegionInfo>> regions(new (std::nothrow) std::vector<RegionInfo>);
  if (regions == nullptr) return nullptr;
  std::vector<RegionInfo>* result = regions.get();
  (*m_cbeRegionInfos)[device] = std::move(regions);
  return result;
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
