#include "OutputFolderLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StagedOutput.h"

namespace gadrotool {

OutputFolderLock::OutputFolderLock(const std::filesystem::path& folder, const std::function<void()>& waiting)
    : m_descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (m_descriptor < 0) {
    throw OutputError("cannot open the output folder " + folder.string() + ": " + std::strerror(errno));
  }
  int locked = ::flock(m_descriptor, LOCK_EX | LOCK_NB);
  if (locked != 0 && errno == EWOULDBLOCK) {
    waiting();
    while ((locked = ::flock(m_descriptor, LOCK_EX)) != 0 && errno == EINTR) {
    }
  }
  if (locked != 0) {
    const int problem = errno;
    ::close(m_descriptor);
    throw OutputError("cannot lock the output folder " + folder.string() + ": " + std::strerror(problem));
  }
  struct stat held, now;
  m_replaced = ::fstat(m_descriptor, &held) != 0 || ::stat(folder.c_str(), &now) != 0 || held.st_dev != now.st_dev ||
               held.st_ino != now.st_ino;
}

OutputFolderLock::~OutputFolderLock() { ::close(m_descriptor); }

}  // namespace gadrotool
