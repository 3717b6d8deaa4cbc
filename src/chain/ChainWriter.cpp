// The chain writer: which store is current and for which chain device each section is written,
// and the chain branches of the node writer (chain loops, options, "_DEV" suffixes).
#include "chain/ChainWriter.h"

#include <xercesc/dom/DOM.hpp>

#include "chain/ChainConditions.h"
#include "chain/ChainFrom.h"
#include "chain/ChainNvm.h"
#include "chain/ChainStore.h"
#include "gadro/GadroParameterKeys.h"
#include "gadro/GadroStaplNames.h"
#include "template/NodeWriter.h"
#include "xml/gadroDOMDoc.h"

using xercesc::DOMNode;

namespace {
// The chain's device count; a store that lacks it describes a chain of no devices.
int chainDeviceCount(const ParameterMap* chainStore) {
  const int count = cbeStoreDecimal(chainStore, gadroKey::kChainDeviceNumbers);
  return count < 0 ? 0 : count;
}

std::vector<DOMNode*> elementChildren(DOMNode* node) {
  std::vector<DOMNode*> children;
  for (DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
    if (child->getNodeType() == DOMNode::ELEMENT_NODE) children.push_back(child);
  return children;
}
}  // namespace

bool cbeChainWriter::gadroCbeSkip(DOMNode* node, gadroDOMDoc& document, const ParameterMap* store,
                                  const CbeFlags& flags) const {
  return gadroConditionsSkip(node, document, gadroCbeFacts(m_chain, store, flags, m_debug));
}

std::vector<int> GetCbeChainTargets(const gadroChainState& chain) {
  std::vector<int> targets;
  if (chain.m_cbeParameterMaps.empty()) return targets;
  const int deviceCount = chainDeviceCount(chain.m_cbeParameterMaps.front().get());
  for (int k = 1; k <= deviceCount && k < static_cast<int>(chain.m_cbeParameterMaps.size()); ++k)
    targets.push_back(cbeStoreDecimal(chain.m_cbeParameterMaps[static_cast<std::size_t>(k)].get(), gadroKey::kDeviceTargetId));
  return targets;
}

bool cbeChainWriter::gadroCbeRecWriteStaplAlgo(gadroNodeWriter& writer, gadroDOMDoc& document,
                                               std::vector<DOMNode*>& nodes, bool smaFlag) {
  ParameterMap* chainStore = m_chain.ChainStore();
  const int deviceCount = chainDeviceCount(chainStore);
  const int storeCount = static_cast<int>(m_chain.m_cbeParameterMaps.size());

  for (DOMNode* node : nodes) {
    const std::string name = gadroTranscode(node->getNodeName());
    if (name == "note" || name == "Stapl_CRC") {
      SetMapParameter(m_chain, m_parameters, chainStore);
      bool repeat = false;
      int count = deviceCount;
      if (!writer.gadroRecWriteNode(node, document, repeat, 0, count, smaFlag, -1)) return false;
    } else if (name == "action") {
      // An action serves the whole chain, whichever device the facade named: its conditions (the
      // NVM rule reads the device index) ask whether any device carries the content.
      const int namedDevice = m_chain.m_cbeDeviceIndex;
      m_chain.m_cbeDeviceIndex = 0;
      const bool skip =
          gadroCbeSkip(node, document, chainStore, cbeChainFlags(chainStore));
      bool repeat = false;
      int count = deviceCount;
      const bool written = skip || writer.gadroRecWriteNode(node, document, repeat, 0, count, smaFlag, -1);
      m_chain.m_cbeDeviceIndex = namedDevice;
      if (!written) return false;
    } else {
      // A data block or procedure goes out for the device the facade named, at its chain position.
      bool repeat = false;
      int count = deviceCount;
      int position = 0;
      while (position < count) {
        // A chain that counts more devices than were registered cannot be written.
        if (position + 1 >= storeCount) return false;
        ParameterMap* store = m_chain.m_cbeParameterMaps[position + 1].get();
        SetMapParameter(m_chain, m_parameters, store);
        ++position;
        const int targetId = cbeStoreDecimal(store, gadroKey::kDeviceTargetId);
        if (targetId != m_chain.m_cbeDeviceIndex) continue;
        if (gadroCbeSkip(node, document, store, cbeDeviceFlags(store))) continue;
        if (!writer.gadroRecWriteNode(node, document, repeat, position, count, smaFlag, targetId)) return false;
        if (!repeat) break;
      }
    }
  }
  return true;
}

bool cbeChainWriter::gadroCbeWriteLoop(gadroNodeWriter& writer, DOMNode* node, gadroDOMDoc& document,
                                       const std::string& type, bool smaFlag, int deviceIndex, bool& result) {
  ParameterMap* chainStore = m_chain.ChainStore();
  const int deviceCount = chainDeviceCount(chainStore);
  const int storeCount = static_cast<int>(m_chain.m_cbeParameterMaps.size());
  result = true;

  if (type == "CBEACTION") {
    for (DOMNode* child : elementChildren(node)) {
      bool repeat = true;
      int count = deviceCount;
      for (int k = 1; k <= count && repeat; ++k) {
        if (k >= storeCount) return (result = false, true);
        ParameterMap* store = m_chain.m_cbeParameterMaps[k].get();
        SetMapParameter(m_chain, m_parameters, store);
        const int targetId = cbeStoreDecimal(store, gadroKey::kDeviceTargetId);
        const int savedIndex = m_chain.m_cbeDeviceIndex;
        m_chain.m_cbeDeviceIndex = targetId;
        const bool written = writer.gadroRecWriteNode(child, document, repeat, k, count, smaFlag, targetId);
        m_chain.m_cbeDeviceIndex = savedIndex;
        if (!written) return (result = false, true);
      }
    }
    return true;
  }

  if (type == "CBEREGION") {
    for (DOMNode* child : elementChildren(node)) {
      for (int k = 1; k <= deviceCount; ++k) {
        if (k >= storeCount) return (result = false, true);
        ParameterMap* store = m_chain.m_cbeParameterMaps[k].get();
        SetMapParameter(m_chain, m_parameters, store);
        const int targetId = cbeStoreDecimal(store, gadroKey::kDeviceTargetId);
        if (targetId != deviceIndex) continue;
        const std::vector<RegionInfo>* regions = getCbeVecRegionInfo(m_chain, targetId, false);
        const int regionCount = regions == nullptr ? 0 : static_cast<int>(regions->size());
        for (int region = 0; region < regionCount; ++region) {
          bool repeat = false;
          int count = 0;
          if (!writer.gadroRecWriteNode(child, document, repeat, region, count, smaFlag, targetId))
            return (result = false, true);
        }
      }
    }
    return true;
  }

  if (type == "NVM_MODULE") {
    const std::vector<cbeNvmModuleData>* modules = deviceIndex < 1 ? nullptr : m_chain.DeviceNvmModules(deviceIndex);
    if (modules == nullptr) return true;
    bool found = false;
    for (int k = 1; k <= deviceCount && k < storeCount && !found; ++k) {
      SetMapParameter(m_chain, m_parameters, m_chain.m_cbeParameterMaps[k].get());
      found = cbeStoreDecimal(m_parameters, gadroKey::kDeviceTargetId) == deviceIndex;
    }
    if (!found) return (result = false, true);
    const std::vector<DOMNode*> children = elementChildren(node);
    for (int module = 0; module < static_cast<int>(modules->size()); ++module) {
      if (!insertCbeNvmParameters(m_parameters, module, modules)) return (result = false, true);
      for (DOMNode* child : children) {
        bool repeat = false;
        int count = 0;
        if (!writer.gadroRecWriteNode(child, document, repeat, 0, count, smaFlag, deviceIndex))
          return (result = false, true);
      }
    }
    return true;
  }

  return false;
}

bool cbeChainWriter::gadroCbeWriteOption(DOMNode* node, gadroDOMDoc& document, int iteration, int deviceIndex,
                                         bool& skip) {
  if (iteration < 0) return false;
  ParameterMap* store = nullptr;
  if (deviceIndex >= 0)
    store = m_chain.DeviceStore(deviceIndex);
  else if (iteration < static_cast<int>(m_chain.m_cbeParameterMaps.size()))
    store = m_chain.m_cbeParameterMaps[iteration].get();
  if (store != nullptr) SetMapParameter(m_chain, m_parameters, store);
  skip = gadroCbeSkip(node, document, m_parameters, cbeDeviceFlags(m_parameters));
  return true;
}

void cbeChainWriter::gadroCbeTagString(const std::string& tag, std::string& out, bool& repeat, int iteration,
                                       int& /*count*/, int deviceIndex) {
  if (tag.find("cbe") != std::string::npos && deviceIndex >= 0) {
    repeat = true;
    out = GadroStaplNames::DeviceSuffix(deviceIndex);
  }
  if (tag.find("region") != std::string::npos) {
    const std::vector<RegionInfo>* regions = getCbeVecRegionInfo(m_chain, deviceIndex, false);
    if (regions != nullptr && iteration >= 0 && iteration < static_cast<int>(regions->size()))
      gadroCbeInsertFromRegionInfo((*regions)[iteration], tag, out);
  }
}
