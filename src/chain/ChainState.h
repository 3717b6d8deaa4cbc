#pragma once
// The chain of one chain file: its parameter stores, the device being written, and the NVM and
// FROM data the chain builder handed in per device number (a device's "DeviceTargetID").
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "chain/CbeNvmModuleData.h"
#include "data/RegionInfo.h"
#include "gadro/GadroParameterMap.h"
#include "template/NodeWriterHooks.h"

struct gadroChainState {
  // Set in chain mode: the chain writer takes the node writer's section, loop, option and tag
  // decisions.
  std::unique_ptr<gadroNodeWriterHooks> m_writerHooks;
  // The target ID of the device being written; 0 or less: the chain as a whole.
  int32_t m_cbeDeviceIndex = -1;
  // The device whose SKIP="NONFIRST" content is written.
  int32_t m_firstTargetDevId = -1;
  // The highest device number of the NVM data (InitNvmModules).
  int32_t m_cbeDeviceCount = 0;
  // Every store of the generator: the chain store (a single-device run's only store) first, then
  // the device stores in the order they were registered.
  std::vector<std::unique_ptr<ParameterMap>> m_cbeParameterMaps;
  std::unique_ptr<std::map<int, std::unique_ptr<std::vector<RegionInfo>>>> m_cbeRegionInfos;
  // One slot per device number from 0 to m_cbeDeviceCount; null until the device's first module.
  std::unique_ptr<std::unique_ptr<std::vector<cbeNvmModuleData>>[]> m_cbeNvmModules;

  // Room for the NVM modules of device numbers 0 to deviceCount, none yet; false without memory.
  bool InitNvmModules(int deviceCount);
  // Appends the module to the device's; a partition count below 1 is kept as -1 (none).
  bool AddNvmModule(int device, cbeNvmModuleData record);
  // The device's modules; null when it has none or the number is out of range.
  const std::vector<cbeNvmModuleData>* DeviceNvmModules(int device) const;
  // Whether some device has modules, and whether some device holds NVM data in that form.
  bool AnyDeviceNvm() const;
  bool AnyNvmInForm(bool encrypted) const;
  // The device's FROM regions; with create, an empty list is made for a device without one. Null
  // when there is none (or no memory).
  std::vector<RegionInfo>* Regions(int device, bool create);
};

// Whether a module of the list has encrypted ("NvmEncData") or plain ("NvmData") data; false for
// no list.
bool isAnyEncNvm(const std::vector<cbeNvmModuleData>* modules);
bool isAnyPlainNvm(const std::vector<cbeNvmModuleData>* modules);
