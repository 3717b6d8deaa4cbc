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

struct Descriptor {
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

}  // namespace

ReadStatus ReadInputFile(const std::string& path, std::size_t maxBytes, std::string& content, std::string& reason) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) {
    reason = SystemReason(errno);
    return ReadStatus::kCannotOpen;
  }
  struct stat info;
  if (::fstat(file.fd, &info) != 0) {
    reason = SystemReason(errno);
    return ReadStatus::kCannotOpen;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "is not a regular file";
    return ReadStatus::kRefused;
  }
  const std::string bound = std::to_string(maxBytes) + " bytes it may have";
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    reason = "has " + std::to_string(static_cast<unsigned long long>(info.st_size)) + " bytes, more than the " + bound;
    return ReadStatus::kRefused;
  }

  const std::size_t size = static_cast<std::size_t>(info.st_size);
  std::string text;
  text.reserve(size + 1);  // the probe past the end below needs no second buffer
  text.resize(size);
  std::size_t have = 0;
  for (;;) {
    if (have == text.size()) {
      // Room for more than the size said: a file that grows while it is read is read up to one
      // byte past the bound, which is enough to refuse it.
      if (have > maxBytes) break;
      text.resize(std::min(maxBytes + 1, have + (have == size ? 1 : 65536)));
    }
    const ssize_t got = ::read(file.fd, &text[have], text.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = "cannot be read: " + SystemReason(errno);
      return ReadStatus::kRefused;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have > maxBytes) {
    reason = "has grown past the " + bound;
    return ReadStatus::kRefused;
  }
  text.resize(have);
  content.swap(text);
  return ReadStatus::kRead;
}

}  // namespace host_file
