#include "frame/gadroInputFile.h"

#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

gadroInputOpen gadroOpenInputFile(const std::string& path, std::FILE*& file, std::uint64_t& size, std::string& reason) {
  file = nullptr;
  size = 0;
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    reason = "cannot be opened: " + std::error_code(errno, std::generic_category()).message();
    return gadroInputOpen::kCannotOpen;
  }
  struct stat info;
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    reason = "is not a regular file";
    return gadroInputOpen::kNotRegular;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) (void)::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  file = ::fdopen(descriptor, "r");
  if (file == nullptr) {
    reason = "cannot be opened: " + std::error_code(errno, std::generic_category()).message();
    ::close(descriptor);
    return gadroInputOpen::kCannotOpen;
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return gadroInputOpen::kOpened;
}
