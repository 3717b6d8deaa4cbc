// The device data loader: the sections of the current device's data file, read through the
// host's section reader into the loader's own state.
#include "gadroddf.h"

#include <cstring>

#include "config/gadroConfig.h"
#include "frame/gadroFault.h"
#include "frame/gadroMessage.h"
#include "host/YxelSection.h"
#include "template/StoreLookup.h"

namespace {

constexpr std::size_t kVersionListCount = 16;
constexpr int kMaxBsrGroups = 1000000;  // the geometry's largest grid side

gadroDdf& LoaderOf(void* context) { return *static_cast<gadroDdf*>(context); }

// The host's section reader calls the record functions: a fault inside one fails the record
// instead of unwinding through the host.
template <int (*Record)(void*, int, char**)>
int RecordWithoutThrow(void* context, int count, char** fields) noexcept {
  return gadroNoThrow(1, [&] { return Record(context, count, fields); });
}

}  // namespace

gadroDdf::gadroDdf()
    : m_store(nullptr),
      m_algoTemplates(nullptr),
      m_versionLists(kVersionListCount),
      m_analogStartOffset(0),
      m_analogEndPortRemain(0) {}

bool gadroDdf::loadDeviceData(std::map<std::string, std::string>& algoTemplates, ParameterMap* store,
                              const gadroVersionLists& startLists, const gadroDeviceProfile& profile) {
  m_store = store;
  m_algoTemplates = &algoTemplates;
  m_versionLists = startLists;
  m_versionLists.resize(kVersionListCount);
  m_analogStartOffset = 0;
  m_analogEndPortRemain = 0;
  m_analogBsrList.clear();

  if (!loadDeviceInfoSection() || !loadAlgoTemplate() || !loadVersionSection()) return false;
  return !profile.m_analogBsr || loadBsrInfoSection();
}

bool gadroDdf::readSection(const char* section, int (*record)(void*, int, char**), const char* loader) {
  if (YxelReadSection(section, record, this) == 0) return true;
  gadroPrintDdfError(loader);
  return false;
}

bool gadroDdf::loadDeviceInfoSection() {
  return readSection("DEVICE_PROG_INFO", RecordWithoutThrow<&gadroDdf::deviceInfoRecord>,
                     "loadDeviceInfoSection");
}

bool gadroDdf::loadAlgoTemplate() {
  return readSection("PRG_TEMPLATE", RecordWithoutThrow<&gadroDdf::algoTemplateRecord>,
                     "loadAlgoTemplate");
}

bool gadroDdf::loadVersionSection() {
  return readSection("VERSION_MAPPING", RecordWithoutThrow<&gadroDdf::versionRecord>,
                     "loadVersionSection");
}

bool gadroDdf::loadBsrInfoSection() {
  return readSection("DEVICE_BSR_INFO", RecordWithoutThrow<&gadroDdf::bsrInfoRecord>,
                     "loadBsrInfoSection");
}

bool gadroDdf::getAnalogOffsets(int& startOffset, int& endPortRemain) const {
  startOffset = m_analogStartOffset;
  endPortRemain = m_analogEndPortRemain;
  return true;
}

void gadroDdf::getAnalogBsrList(std::list<int>& positions) const { positions = m_analogBsrList; }

const gadroVersionLists& gadroDdf::getVersionLists() const { return m_versionLists; }

int gadroDdf::deviceInfoRecord(void* context, int count, char** fields) {
  gadroDdf& loader = LoaderOf(context);
  if (count != 2 || loader.m_store == nullptr || loader.m_algoTemplates == nullptr) return YxelErrFunc(__LINE__, __FILE__);
  if (!gadroStoreInputParameter(loader.m_store, fields[0], fields[1])) return YxelErrFunc(__LINE__, __FILE__);
  return 0;
}

int gadroDdf::algoTemplateRecord(void* context, int count, char** fields) {
  gadroDdf& loader = LoaderOf(context);
  if (count < 2 || fields[0] == nullptr || fields[1] == nullptr || loader.m_algoTemplates == nullptr) return 0;
  const char* root = gadroDefGet("ZELVO_SW_ROOTDIR");
  const std::string path = std::string(root != nullptr ? root : "") + "/" + fields[1];
  loader.m_algoTemplates->emplace(fields[0], path);  // a name already present keeps its path
  return 0;
}

int gadroDdf::versionRecord(void* context, int count, char** fields) {
  gadroDdf& loader = LoaderOf(context);
  if (count != 3) return YxelErrFunc(__LINE__, __FILE__);
  const int index = ZelvoAToI(fields[0]);
  if (index < 0 || index >= static_cast<int>(kVersionListCount)) return YxelErrFunc(__LINE__, __FILE__);
  loader.m_versionLists[static_cast<std::size_t>(index)].emplace_back(ZelvoAToI(fields[1]), fields[2]);
  return 0;
}

int gadroDdf::bsrInfoRecord(void* context, int count, char** fields) {
  gadroDdf& loader = LoaderOf(context);
  if (count < 2) return YxelErrFunc(__LINE__, __FILE__);
  const std::string name = fields[0];
  if (name == "AnalogStartOffset" || name == "AnalogEndPortRemain") {
    // Counts of boundary-scan groups: a count beyond any grid side would make the pattern run away.
    const int groups = ZelvoAToI(fields[1]);
    if (groups < 0 || groups > kMaxBsrGroups) return YxelErrFunc(__LINE__, __FILE__);
    (name == "AnalogStartOffset" ? loader.m_analogStartOffset : loader.m_analogEndPortRemain) = groups;
  } else if (name == "AnalogBSR" && count >= 3) {
    loader.m_analogBsrList.push_back(ZelvoAToI(fields[2]));
  }
  return 0;
}
