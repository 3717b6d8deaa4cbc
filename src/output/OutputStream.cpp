#include "output/OutputStream.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/SysOutput.h"

bool gadroOutputStream::Open(const std::string& fileName, bool holdsKeys, std::string& reason) {
  if (m_open) close();
  if (SysOutputSinkSet()) {
    m_buffer = SysOpenOutputBuffer(fileName, holdsKeys);
    if (m_buffer == nullptr) reason = "refused by the host's output sink";
  } else {
    // Created here first, where the system says why it cannot be; the stream then opens it.
    const mode_t mode = holdsKeys ? (S_IRUSR | S_IWUSR) : (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    const int descriptor = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (descriptor < 0) {
      reason = std::error_code(errno, std::generic_category()).message();
      setstate(std::ios::failbit);
      return false;
    }
    // An earlier file of that name keeps its mode on O_CREAT.
    if (holdsKeys) (void)::fchmod(descriptor, S_IRUSR | S_IWUSR);
    ::close(descriptor);
    auto file = std::make_unique<std::filebuf>();
    if (file->open(fileName, std::ios::out | std::ios::trunc) != nullptr) {
      m_buffer = std::move(file);
    } else {
      reason = std::error_code(errno, std::generic_category()).message();
    }
  }
  if (m_buffer == nullptr) {
    setstate(std::ios::failbit);
    return false;
  }
  rdbuf(m_buffer.get());  // clears the state
  m_open = true;
  return true;
}

void gadroOutputStream::close() {
  if (!m_open) return;
  m_open = false;
  if (auto* file = dynamic_cast<std::filebuf*>(m_buffer.get())) {
    if (file->close() == nullptr) setstate(std::ios::failbit);
  } else if (m_buffer->pubsync() != 0) {
    setstate(std::ios::failbit);
  }
}

bool gadroOpenOutputFile(gadroOutputStream& file, const std::string& fileName, bool holdsKeys, std::string& reason) {
  return file.Open(fileName, holdsKeys, reason);
}
