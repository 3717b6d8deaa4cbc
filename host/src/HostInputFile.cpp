#include "host/HostInputFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host_file {

namespace {

std::string SystemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string Bound(std::size_t maxBytes) { return std::to_string(maxBytes) + " bytes it may have"; }

}  // namespace

InputFile::~InputFile() {
  if (m_fd >= 0) ::close(m_fd);
}

ReadStatus InputFile::Open(const std::string& path, std::size_t maxBytes, std::string& reason) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = SystemReason(errno);
    return ReadStatus::kCannotOpen;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    reason = SystemReason(errno);
    ::close(fd);
    return ReadStatus::kCannotOpen;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "is not a regular file";
    ::close(fd);
    return ReadStatus::kRefused;
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    reason = "has " + std::to_string(static_cast<unsigned long long>(info.st_size)) + " bytes, more than the " +
             Bound(maxBytes);
    ::close(fd);
    return ReadStatus::kRefused;
  }
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
  m_maxBytes = maxBytes;
  m_size = static_cast<std::size_t>(info.st_size);
  m_have = 0;
  return ReadStatus::kRead;
}

long InputFile::Read(char* buffer, std::size_t size, std::string& reason) {
  // A file that grows while it is read is read up to one byte past its bound, which is enough to
  // refuse it.
  size = std::min(size, m_maxBytes + 1 - m_have);
  for (;;) {
    const ssize_t got = ::read(m_fd, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = "cannot be read: " + SystemReason(errno);
      return -1;
    }
    m_have += static_cast<std::size_t>(got);
    if (m_have > m_maxBytes) {
      reason = "has grown past the " + Bound(m_maxBytes);
      return -1;
    }
    return static_cast<long>(got);
  }
}

ReadStatus ReadInputFile(const std::string& path, std::size_t maxBytes, std::string& content, std::string& reason) {
  InputFile file;
  const ReadStatus opened = file.Open(path, maxBytes, reason);
  if (opened != ReadStatus::kRead) return opened;
  const std::size_t size = file.Size();
  std::string text;
  text.reserve(size + 1);  // the probe past the end below needs no second buffer
  text.resize(size);
  std::size_t have = 0;
  for (;;) {
    if (have == text.size()) text.resize(std::min(maxBytes + 1, have + (have == size ? 1 : 65536)));
    const long got = file.Read(&text[have], text.size() - have, reason);
    if (got < 0) return ReadStatus::kRefused;
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  text.resize(have);
  content.swap(text);
  return ReadStatus::kRead;
}

}  // namespace host_file
