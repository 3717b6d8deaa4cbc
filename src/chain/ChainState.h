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
#include "template/rpParameter.h"

struct gadroChainState {
  // The chain writer (chain/ChainWriter.h), which the facade gives the generator's node writer as
  // its hooks: it takes the node writer's section, loop, option and tag decisions.
  std::unique_ptr<gadroNodeWriterHooks> m_writerHooks;
  // The target ID of the device being written; 0 or less: the chain as a whole.
  int32_t m_cbeDeviceIndex = -1;
  // The device whose SKIP="NONFIRST" content is written.
  int32_t m_firstTargetDevId = -1;
  // The highest device number of the NVM data (InitCbeNvmModuleDatas).
  int32_t m_cbeDeviceCount = 0;
  // The chain's stores, owned by the record: the chain store first, then the device stores in the
  // order they were registered.
  std::vector<std::unique_ptr<ParameterMap>> m_cbeParameterMaps;
  std::unique_ptr<std::map<int, std::unique_ptr<std::vector<RegionInfo>>>> m_cbeRegionInfos;
  // One slot per device number from 0 to m_cbeDeviceCount; null until the device's first module.
  std::unique_ptr<std::unique_ptr<std::vector<cbeNvmModuleData>>[]> m_cbeNvmModules;

  // The chain store; null when there is none.
  ParameterMap* ChainStore() const { return m_cbeParameterMaps.empty() ? nullptr : m_cbeParameterMaps.front().get(); }
  // The first store in list order whose "DeviceTargetID" is the target ID; null when none is.
  ParameterMap* DeviceStore(int deviceTargetId) const;
  // The device's modules; null when it has none or the number is out of range.
  const std::vector<cbeNvmModuleData>* DeviceNvmModules(int device) const;
  // Whether some device has modules, and whether some device holds NVM data in that form.
  bool AnyDeviceNvm() const;
  bool AnyNvmInForm(bool encrypted) const;
};

// Makes the store current (current is the writer's current store) and lists it among the chain's
// stores unless it is listed already; the chain owns it from then on. False for no store.
bool SetMapParameter(gadroChainState& chain, ParameterMap*& current, ParameterMap* store);

// Whether a module of the list has encrypted ("NvmEncData") or plain ("NvmData") data; false for
// no list.
bool isAnyEncNvm(const std::vector<cbeNvmModuleData>* modules);
bool isAnyPlainNvm(const std::vector<cbeNvmModuleData>* modules);
