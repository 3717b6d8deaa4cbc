#pragma once
// Test access to the generator's chain internals.
#include <string>
#include <vector>

#include "GadroGenerator.h"

struct GadroGeneratorProbe {
  using RegionInfo = GadroGenerator::RegionInfo;
  using NvmModule = GadroGenerator::cbeNvmModuleData;
  using NvmModules = std::vector<NvmModule>;

  // A module carrying the plain data stream only, as the facade packs it for the generator.
  static NvmModule PlainModule(int instance, int partitions, const char* data, int dataBits, const char* name) {
    NvmModule module;
    module.m_instance = instance;
    module.m_numPartitions = partitions;
    module.m_dataStream = data;
    module.m_dataStreamSize = dataBits;
    module.m_instanceName = name;
    return module;
  }

  static ParameterMap* Current(GadroGenerator& g) { return g.m_parameters; }
  static void SetDeviceIndex(GadroGenerator& g, int id) { g.m_cbeDeviceIndex = id; }
  static NvmModules* Modules(GadroGenerator& g, int device) {
    return g.m_cbeNvmModules ? g.m_cbeNvmModules[device].get() : nullptr;
  }
  static bool InsertNvm(GadroGenerator& g, int index, NvmModules* modules) {
    return g.insertCbeNvmParameters(index, modules);
  }
  static bool AnyEnc(GadroGenerator& g, const NvmModules* modules) { return g.isAnyEncNvm(modules); }
  static bool AnyPlain(GadroGenerator& g, const NvmModules* modules) { return g.isAnyPlainNvm(modules); }
  static std::vector<RegionInfo>* Regions(GadroGenerator& g, int device) { return g.getCbeVecRegionInfo(device, false); }
  static bool RegionTag(GadroGenerator& g, const RegionInfo& region, const std::string& tag, std::string& out) {
    return g.gadroCbeInsertFromRegionInfo(region, tag, out);
  }
  static bool Skip(GadroGenerator& g, xercesc::DOMNode* node, gadroDOMDoc& document, ParameterMap* store,
                   const bool (&flags)[7]) {
    return g.gadroCbeSkip(node, document, store, flags[0], flags[1], flags[2], flags[3], flags[4], flags[5],
                          flags[6]);
  }
};
