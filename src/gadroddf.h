#pragma once
// Device data loader: reads the device data sections of the current device through the host's
// section reader into the parameter store, the template map and the analog boundary-scan data.
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/DeviceProfile.h"
#include "gadro/GadroParameterMap.h"

typedef std::vector<std::list<std::pair<int, std::string>>> gadroVersionLists;

// Each loader keeps its own state from its load to the use that follows it, so that generations on
// several threads, each with a loader of its own, never see each other's device data.
class gadroDdf {
 public:
  gadroDdf();

  // Fills store, adds the templates of the device data to algoTemplates (a name already present
  // keeps its path) and starts the version mapping from startLists. The analog boundary-scan
  // section is read for a profile with m_analogBsr only.
  bool loadDeviceData(std::map<std::string, std::string>& algoTemplates, ParameterMap* store,
                      const gadroVersionLists& startLists, const gadroDeviceProfile& profile);
  bool loadDeviceInfoSection();
  bool loadAlgoTemplate();
  bool loadVersionSection();
  bool loadBsrInfoSection();
  bool getAnalogOffsets(int& startOffset, int& endPortRemain) const;
  void getAnalogBsrList(std::list<int>& positions) const;
  const gadroVersionLists& getVersionLists() const;

 private:
  // The section reader hands the loader back as the records' context.
  bool readSection(const char* section, int (*record)(void*, int, char**), const char* loader);
  static int deviceInfoRecord(void* context, int count, char** fields);
  static int algoTemplateRecord(void* context, int count, char** fields);
  static int versionRecord(void* context, int count, char** fields);
  static int bsrInfoRecord(void* context, int count, char** fields);

  ParameterMap* m_store;
  std::map<std::string, std::string>* m_algoTemplates;
  gadroVersionLists m_versionLists;
  int m_analogStartOffset;
  int m_analogEndPortRemain;
  std::list<int> m_analogBsrList;
};
