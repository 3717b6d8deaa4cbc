#include "host/YxelSection.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HostCaches.h"
#include "HostFileText.h"
#include "host/ZelvoText.h"
#include "host/DefConfig.h"
#include "host/HostInputFile.h"
#include "host/SysPrint.h"

namespace {

constexpr const char* kDeviceProgInfo = "DEVICE_PROG_INFO";

// A device data file is a few hundred records: its analog boundary-scan list is the longest part.
constexpr std::size_t kMaxDeviceDataBytes = 16 << 20;

struct DdfRecord {
  int line;
  std::vector<std::string> fields;
};

struct DdfFile {
  bool wellFormed = true;
  std::string error;  // the message of a malformed file, repeated at every read
  std::map<std::string, std::vector<DdfRecord>> sections;
};

// Parsed files by path, kept until YxelKill. Shared, so that a YxelKill made from inside a callback
// or on another thread cannot pull the file out from under a read in progress.
std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<const DdfFile>> g_cache;

// The record being delivered to this thread's callback, so that YxelErrFunc can name it.
struct CurrentRecord {
  const std::string* path = nullptr;
  const char* section = nullptr;
  const DdfRecord* record = nullptr;
};
thread_local CurrentRecord t_current;

std::unique_ptr<DdfFile> ParseDdf(const std::string& path, const std::string& content) {
  auto file = std::make_unique<DdfFile>();
  std::vector<DdfRecord>* section = nullptr;
  std::vector<std::string> fields;
  std::string reason;
  std::map<std::string, int> sectionLines;  // where each section starts
  std::map<std::string, int> nameLines;     // where each name of [DEVICE_PROG_INFO] is given
  std::string sectionName;
  host_text::ForEachLine(content, [&](int line, const std::string& text) {
    // A position, never the text there: the file may be no device data file.
    auto fail = [&](int column, const std::string& what) {
      file->wellFormed = false;
      file->error = host_text::FormatFileError(path, line, column, what);
      return false;
    };
    const int first = host_text::FirstColumn(text);
    const std::string trimmed = ZelvoTrim(text, host_text::kBlanks);
    if (!trimmed.empty() && trimmed[0] == '[') {
      const size_t close = trimmed.find(']');
      const std::string rest = close == std::string::npos ? "" : ZelvoTrim(trimmed.substr(close + 1), host_text::kBlanks);
      if (close == std::string::npos) return fail(first, "malformed section header: no ] after the [");
      if (!rest.empty() && rest[0] != '#') return fail(first, "malformed section header: text after the ]");
      const std::string name = ZelvoTrim(trimmed.substr(1, close - 1), host_text::kBlanks);
      if (name.empty()) return fail(first, "malformed section name: an empty name");
      // A name of visible characters, no quote: the messages and the callers' names carry it.
      const auto isBad = [](char c) { return c <= ' ' || c > '~' || c == '"'; };
      const size_t bad = static_cast<size_t>(std::find_if(name.begin(), name.end(), isBad) - name.begin());
      if (bad != name.size()) {
        const int nameColumn = first + static_cast<int>(trimmed.find_first_not_of(host_text::kBlanks, 1));
        return fail(nameColumn + static_cast<int>(bad),
                    "malformed section name: " + host_text::ShownCharacter(name[bad]) + " in a name");
      }
      auto inserted = file->sections.emplace(name, std::vector<DdfRecord>());
      if (!inserted.second) {
        return fail(first, "repeated section: the section of this name starts at line " +
                               std::to_string(sectionLines[name]));
      }
      sectionLines[name] = line;
      sectionName = name;
      section = &inserted.first->second;
      return true;
    }
    if (!host_text::SplitFields(text, fields, reason)) return fail(first, reason);
    if (fields.empty()) return true;
    if (section == nullptr) return fail(first, "record before any section header");
    // The library takes the last record of a name and the command the first: a file that gives
    // one twice (two IDCODE records, say) would program one die and be listed as another.
    if (sectionName == kDeviceProgInfo) {
      const auto [earlier, added] = nameLines.emplace(fields[0], line);
      if (!added) {
        return fail(first, "[" + sectionName + "] gives the name of this record at line " +
                               std::to_string(earlier->second) + " already");
      }
    }
    section->push_back({line, std::move(fields)});
    fields.clear();
    return true;
  });
  return file;
}

// The device data file of the current die, or "" (with a message) when it cannot be named.
std::string DeviceDataPath() {
  if (const char* explicitPath = DefGetFL("DEVICE_DATA_FILE", __FILE__, __LINE__)) {
    if (*explicitPath == '\0') SysPrintf("ERROR: no device data file: DEVICE_DATA_FILE is empty\n");
    return explicitPath;
  }
  const char* die = DefGetFL("DIE", __FILE__, __LINE__);
  if (die == nullptr || *die == '\0') {
    SysPrintf("ERROR: no device data file: neither DEVICE_DATA_FILE nor DIE is defined\n");
    return std::string();
  }
  const char* root = DefGetFL("ZELVO_SW_ROOTDIR", __FILE__, __LINE__);
  const std::string folder = (root != nullptr && *root != '\0') ? std::string(root) + "/ddf/" : "ddf/";
  return folder + die + ".ddf";
}

std::shared_ptr<const DdfFile> LoadDdf(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto cached = g_cache.find(path);
    if (cached != g_cache.end()) return cached->second;
  }
  std::string content;
  std::string reason;
  switch (host_file::ReadInputFile(path, kMaxDeviceDataBytes, content, reason)) {
    case host_file::ReadStatus::kRead:
      break;
    case host_file::ReadStatus::kCannotOpen:
      // Not cached: the file may appear later.
      SysPrintf("ERROR: %s: cannot open the device data file\n", path.c_str());
      return nullptr;
    case host_file::ReadStatus::kRefused:
      SysPrintf("ERROR: %s: the device data file %s\n", path.c_str(), reason.c_str());
      return nullptr;
  }
  std::shared_ptr<const DdfFile> parsed = ParseDdf(path, content);
  // Two threads may have parsed the same file at once: the first one cached is kept by both.
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  return g_cache.emplace(path, std::move(parsed)).first->second;
}

}  // namespace

int YxelReadSection(const char* section, YxelRecordFunc callback, void* context) {
  if (section == nullptr || callback == nullptr) return 1;
  const std::string path = DeviceDataPath();
  if (path.empty()) return 1;
  const std::shared_ptr<const DdfFile> file = LoadDdf(path);
  if (file == nullptr) return 1;
  if (!file->wellFormed) {
    SysPrintf("%s\n", file->error.c_str());
    return 1;
  }
  auto found = file->sections.find(section);
  if (found == file->sections.end()) return 1;

  // The callback gets writable copies, so that nothing it does can change the cached file.
  std::vector<std::string> fields;
  std::vector<char*> fieldPointers;
  for (const DdfRecord& record : found->second) {
    fields = record.fields;
    fieldPointers.clear();
    for (auto& field : fields) fieldPointers.push_back(&field[0]);
    fieldPointers.push_back(nullptr);
    t_current = {&path, section, &record};
    const int result = callback(context, static_cast<int>(fields.size()), fieldPointers.data());
    t_current = {};
    if (result != 0) return 2;
  }
  return 0;
}

int YxelErrFunc(int sourceLine, const char* sourceFile) {
  if (t_current.record != nullptr) {
    // The record's line and section; its fields are not shown.
    SysPrintf("ERROR: %s:%d: record rejected in section [%s]: %zu fields (reported by %s:%d)\n",
              t_current.path->c_str(), t_current.record->line, t_current.section, t_current.record->fields.size(),
              sourceFile ? sourceFile : "?", sourceLine);
  } else {
    SysPrintf("ERROR: device data record error (reported by %s:%d)\n", sourceFile ? sourceFile : "?", sourceLine);
  }
  return 1;
}

std::string YxelDeviceDataFile() { return DeviceDataPath(); }

void YxelKill() {
  {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.clear();
  }
  VeskNvmClearCache();
}
