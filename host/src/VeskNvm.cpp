#include "host/VeskNvm.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "HostCaches.h"
#include "HostFileText.h"
#include "host/HostInputFile.h"
#include "host/SysPrint.h"

namespace {

// A module's address space: 4096 pages of 128 data bytes, each page spanning 256 addresses. The
// device puts the module number above these 20 address bits, so an address past them lands in
// another module's pages.
constexpr long long kPageAddresses = 0x100;
constexpr long long kPageBytes = 128;
constexpr long long kModuleAddresses = 0x100000;
constexpr long long kMaxNvmAddress = kModuleAddresses - kPageAddresses;
constexpr long long kMaxNvmBytes = kModuleAddresses / kPageAddresses * kPageBytes;  // per partition and per file

// The addresses a partition's pages span: one page for every 128 bytes begun.
long long SpannedAddresses(long long size) { return (size + kPageBytes - 1) / kPageBytes * kPageAddresses; }

std::string Hex(long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", value);
  return text;
}

struct NvmPartition {
  int line;
  int32_t address;
  int32_t size;
  unsigned char protect[3];
  std::vector<unsigned char> data;
};

struct NvmFile {
  bool wellFormed = true;
  std::string error;
  std::vector<NvmPartition> partitions;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class NvmParser {
 public:
  NvmParser(const std::string& path, NvmFile& file) : m_path(path), m_file(file) {}

  bool Parse(const std::string& content) {
    int lastLine = 0;
    const bool ok = host_text::ForEachLine(content, [&](int line, const std::string& text) {
      lastLine = line;
      return Line(line, text);
    });
    if (!ok) return false;
    if (m_open != nullptr) return Fail(lastLine, "missing END of the partition at line " + std::to_string(m_open->line));
    // An instance without data would be left out of the programs without a word.
    if (m_totalBytes == 0) {
      return Fail(std::max(lastLine, 1), m_file.partitions.empty() ? "no partition in the file"
                                                                   : "no data: every partition of the file is empty");
    }
    return CheckOverlaps();
  }

 private:
  bool Fail(int line, const std::string& what) {
    m_file.wellFormed = false;
    m_file.error = host_text::FormatFileError(m_path, line, what);
    return false;
  }
  // A fault at a place of the line: its text is never shown, the file may be no NVM data file.
  bool Fail(int line, int column, const std::string& what) {
    m_file.wellFormed = false;
    m_file.error = host_text::FormatFileError(m_path, line, column, what);
    return false;
  }
  bool FailAtField(int line, size_t field, const std::string& what) { return Fail(line, m_columns[field], what); }

  static std::string FirstWord(const std::string& text) {
    size_t begin = 0;
    while (begin < text.size() && host_text::IsBlank(text[begin])) ++begin;
    size_t end = begin;
    while (end < text.size() && !host_text::IsBlank(text[end]) && text[end] != '#') ++end;
    return text.substr(begin, end - begin);
  }

  bool Line(int line, const std::string& text) {
    const std::string first = FirstWord(text);
    if (m_open != nullptr && first != "END" && first != "PARTITION") return DataLine(line, text);
    if (!host_text::SplitFields(text, m_fields, m_reason, &m_columns)) return Fail(line, m_reason);
    if (m_fields.empty()) return true;
    if (m_fields[0] == "PARTITION") return PartitionLine(line);
    if (m_fields[0] == "END") {
      if (m_open == nullptr) return Fail(line, "END without PARTITION");
      if (m_fields.size() != 1) return FailAtField(line, 1, "text after END");
      if (static_cast<long long>(m_open->data.size()) != m_open->size) {
        return Fail(line, "the partition at line " + std::to_string(m_open->line) + " holds " +
                              std::to_string(m_open->data.size()) + " data bytes, its size is " +
                              std::to_string(m_open->size));
      }
      m_open = nullptr;
      return true;
    }
    return FailAtField(line, 0, "data outside a partition");
  }

  bool PartitionLine(int line) {
    if (m_open != nullptr) return Fail(line, "PARTITION before the END of the partition at line " + std::to_string(m_open->line));
    if (m_fields.size() != 6) {
      return FailAtField(line, 0, "PARTITION needs <address> <size> <protect1> <protect2> <protect3>; the line has " +
                                      std::to_string(m_fields.size() - 1) + " fields after PARTITION");
    }
    long long address, size;
    if (!host_text::ParseNumber(m_fields[1], address) || address > kMaxNvmAddress) {
      return FailAtField(line, 1, "bad address (a number from 0 to 0xFFF00)");
    }
    if (address % kPageAddresses != 0) {
      return FailAtField(line, 1, "address " + Hex(address) + " is not on a page: a page starts at a multiple of 0x100");
    }
    if (!host_text::ParseNumber(m_fields[2], size) || size > kMaxNvmBytes) {
      return FailAtField(line, 2, "bad size (a number from 0 to 524288 bytes)");
    }
    if (address + SpannedAddresses(size) > kModuleAddresses) {
      return Fail(line, "the partition at " + Hex(address) + " of " + std::to_string(size) +
                            " bytes runs past the module's last page (0xFFF00): its pages end at " +
                            Hex(address + SpannedAddresses(size) - 1));
    }
    NvmPartition partition{line, static_cast<int32_t>(address), static_cast<int32_t>(size), {0, 0, 0}, {}};
    for (int k = 0; k < 3; ++k) {
      const std::string& flag = m_fields[3 + static_cast<size_t>(k)];
      if (flag != "0" && flag != "1") return FailAtField(line, 3 + static_cast<size_t>(k), "bad protection flag (0 or 1)");
      partition.protect[k] = static_cast<unsigned char>(flag[0] - '0');
    }
    m_totalBytes += size;
    if (m_totalBytes > kMaxNvmBytes) {
      return Fail(line, "the partitions hold " + std::to_string(m_totalBytes) + " bytes in all, more than 524288");
    }
    partition.data.reserve(static_cast<size_t>(size));
    m_file.partitions.push_back(std::move(partition));
    m_open = &m_file.partitions.back();
    return true;
  }

  // The hot path for large files: bytes are decoded in place, without splitting into strings.
  bool DataLine(int line, const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
      if (host_text::IsBlank(text[i])) {
        ++i;
        continue;
      }
      if (text[i] == '#') break;
      size_t end = i;
      while (end < n && !host_text::IsBlank(text[end]) && text[end] != '#') ++end;
      const int high = end - i == 2 ? HexDigit(text[i]) : -1;
      const int low = end - i == 2 ? HexDigit(text[i + 1]) : -1;
      if (high < 0 || low < 0) return BadDataByte(line, text, i, end);
      if (static_cast<long long>(m_open->data.size()) >= m_open->size) {
        return Fail(line, "more data bytes than the size " + std::to_string(m_open->size) + " of the partition at line " +
                              std::to_string(m_open->line));
      }
      m_open->data.push_back(static_cast<unsigned char>(high * 16 + low));
      i = end;
    }
    return true;
  }

  // A data byte is two hexadecimal digits: the fault is the first character that is none, or the
  // third character of a longer token.
  bool BadDataByte(int line, const std::string& text, size_t begin, size_t end) {
    size_t at = begin;
    while (at < end && at < begin + 2 && HexDigit(text[at]) >= 0) ++at;
    const int column = static_cast<int>(at) + 1;
    if (at == end) return Fail(line, column, "bad data byte: one hexadecimal digit, a byte is two");
    if (at == begin + 2) return Fail(line, column, "bad data byte: more than two hexadecimal digits");
    return Fail(line, column, "bad data byte: " + host_text::ShownCharacter(text[at]) + " is no hexadecimal digit");
  }

  // Partitions own whole pages: two that share a page overlap even when their bytes do not.
  bool CheckOverlaps() {
    std::vector<const NvmPartition*> byAddress;
    for (const auto& partition : m_file.partitions) {
      if (partition.size > 0) byAddress.push_back(&partition);
    }
    std::sort(byAddress.begin(), byAddress.end(), [](const NvmPartition* a, const NvmPartition* b) {
      return a->address != b->address ? a->address < b->address : a->line < b->line;
    });
    const auto end = [](const NvmPartition* p) { return static_cast<long long>(p->address) + SpannedAddresses(p->size); };
    const NvmPartition* reach = nullptr;  // the partition reaching furthest so far
    for (const NvmPartition* partition : byAddress) {
      if (reach != nullptr && end(reach) > partition->address) {
        const NvmPartition* later = reach->line > partition->line ? reach : partition;
        const NvmPartition* earlier = later == reach ? partition : reach;
        return Fail(later->line, "the partition at address " + Hex(later->address) +
                                     " shares a page with the partition at line " + std::to_string(earlier->line));
      }
      if (reach == nullptr || end(partition) > end(reach)) reach = partition;
    }
    return true;
  }

  const std::string& m_path;
  NvmFile& m_file;
  NvmPartition* m_open = nullptr;  // stable: no partition is added while one is open
  long long m_totalBytes = 0;
  std::vector<std::string> m_fields;
  std::vector<int> m_columns;  // of m_fields
  std::string m_reason;
};

// The text of the largest data a file may hold, at eight characters per data byte: two digits, a
// blank and room for comments. A larger file is refused before it is read.
constexpr std::size_t kMaxNvmFileBytes = 8 * kMaxNvmBytes;

struct CachedNvm {
  std::string stamp;
  std::shared_ptr<const NvmFile> file;
};
// The files read last, by path; a host that generates for as long as it runs meets ever new
// files, so only a few are kept.
constexpr std::size_t kCachedNvmFiles = 16;
std::mutex g_nvmCacheMutex;
std::map<std::string, CachedNvm> g_nvmCache;

std::shared_ptr<const NvmFile> LoadNvm(const std::string& path, std::string& error) {
  const std::string stamp = host_text::FileStamp(path);
  {
    std::lock_guard<std::mutex> lock(g_nvmCacheMutex);
    auto cached = g_nvmCache.find(path);
    if (!stamp.empty() && cached != g_nvmCache.end() && cached->second.stamp == stamp) return cached->second.file;
  }
  std::string content;
  std::string reason;
  const host_file::ReadStatus status =
      stamp.empty() ? host_file::ReadStatus::kCannotOpen : host_file::ReadInputFile(path, kMaxNvmFileBytes, content, reason);
  if (status == host_file::ReadStatus::kCannotOpen) {
    error = "ERROR: " + path + ": cannot open the NVM data file";
    return nullptr;
  }
  if (status == host_file::ReadStatus::kRefused) {
    error = "ERROR: " + path + ": the NVM data file " + reason;
    return nullptr;
  }
  auto file = std::make_shared<NvmFile>();
  NvmParser(path, *file).Parse(content);
  if (!file->wellFormed) file->partitions.clear();
  std::lock_guard<std::mutex> lock(g_nvmCacheMutex);
  if (g_nvmCache.size() >= kCachedNvmFiles && g_nvmCache.count(path) == 0) g_nvmCache.erase(g_nvmCache.begin());
  g_nvmCache[path] = {stamp, file};
  return file;
}

}  // namespace

void VeskNvmClearCache() {
  std::lock_guard<std::mutex> lock(g_nvmCacheMutex);
  g_nvmCache.clear();
}

struct VeskNvmDataHandler::Impl {
  std::vector<std::vector<unsigned char>> data;
  std::vector<VeskNvmPartitionInfo> infos;
  std::string lastError;
};

VeskNvmDataHandler::VeskNvmDataHandler() : m_impl(std::make_unique<Impl>()) {}

VeskNvmDataHandler::~VeskNvmDataHandler() = default;

bool VeskNvmDataHandler::ReadNvmDataFile(const char* path) {
  m_impl->data.clear();
  m_impl->infos.clear();
  m_impl->lastError.clear();
  if (path == nullptr || *path == '\0') {
    m_impl->lastError = "ERROR: no NVM data file name";
  } else if (std::shared_ptr<const NvmFile> file = LoadNvm(path, m_impl->lastError)) {
    if (!file->wellFormed) {
      m_impl->lastError = file->error;
    } else {
      // Own copies: the records hand out writable data pointers, which must not reach the cache.
      m_impl->data.reserve(file->partitions.size());
      m_impl->infos.reserve(file->partitions.size());
      for (const NvmPartition& partition : file->partitions) {
        m_impl->data.push_back(partition.data);
        m_impl->infos.push_back({static_cast<uint32_t>(m_impl->infos.size()), partition.address, partition.size,
                                 m_impl->data.back().data(), partition.protect[0], partition.protect[1],
                                 partition.protect[2]});
      }
      return true;
    }
  }
  SysPrintf("%s\n", m_impl->lastError.c_str());
  return false;
}

int VeskNvmDataHandler::GetNumOfNvmPartition() const { return static_cast<int>(m_impl->infos.size()); }

VeskNvmPartitionInfo* VeskNvmDataHandler::GetNvmPartitionInfo(int index) {
  if (index < 0 || index >= static_cast<int>(m_impl->infos.size())) return nullptr;
  return &m_impl->infos[static_cast<size_t>(index)];
}

const std::string& VeskNvmDataHandler::GetLastError() const { return m_impl->lastError; }
