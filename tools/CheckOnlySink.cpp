#include "CheckOnlySink.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <streambuf>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace gadrotool {

namespace {

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf {
 public:
  explicit CountingBuffer(std::shared_ptr<std::atomic<std::uint64_t>> bytes) : m_bytes(std::move(bytes)) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) m_bytes->fetch_add(1, std::memory_order_relaxed);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    m_bytes->fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
    return count;
  }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> m_bytes;
};

}  // namespace

CheckOnlySink::CheckOnlySink() {
  m_previous = SysSetOutputSink([this](const std::string& fileName, bool) -> std::unique_ptr<std::streambuf> {
    auto bytes = std::make_shared<std::atomic<std::uint64_t>>(0);
    {
      // A file created again starts empty, as a file opened for writing does.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_files[fileName] = bytes;
    }
    return std::make_unique<CountingBuffer>(bytes);
  });
}

CheckOnlySink::~CheckOnlySink() { SysSetOutputSink(m_previous); }

std::vector<ReportedFile> CheckOnlySink::Files() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<ReportedFile> files;
  for (const auto& [name, bytes] : m_files) files.push_back({fs::path(name), bytes->load()});
  return files;
}

void RemoveLeftCheckFolders() {
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) return;
  const std::string prefix = "gadro-check-";
  for (fs::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* rest = nullptr;
    const long process = std::strtol(name.c_str() + prefix.size(), &rest, 10);
    if (process <= 0 || rest == name.c_str() + prefix.size() || *rest != '\0') continue;
    struct stat info;
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
    if (::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace gadrotool
