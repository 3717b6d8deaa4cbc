#include "output/OutputStream.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/SysOutput.h"

namespace {

// A file's buffer that has the system start writing what it holds to the disk every few megabytes
// as it goes, so that a file synced once it is whole (as the gadro command syncs its outputs before
// it moves them to their names) finds little left to write then.
class WritebackFileBuffer : public std::filebuf {
 public:
  static constexpr std::streamsize kWritebackBytes = std::streamsize{8} << 20;

  // descriptor: another descriptor of the file, open for writing, that the buffer closes.
  explicit WritebackFileBuffer(int descriptor) : m_descriptor(descriptor) {}
  ~WritebackFileBuffer() override { CloseDescriptor(); }

  // Flushes and closes the file and the other descriptor; false when the file fails to close.
  bool Close() {
    const bool closed = close() != nullptr;
    CloseDescriptor();
    return closed;
  }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::streamsize written = std::filebuf::xsputn(text, count);
    m_sinceWriteback += written;
    if (m_sinceWriteback >= kWritebackBytes && m_descriptor >= 0) {
      m_sinceWriteback = 0;
#ifdef __linux__
      // Starts the writing of the file's pages not being written yet, and does not wait for it.
      (void)::sync_file_range(m_descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }
    return written;
  }

 private:
  void CloseDescriptor() {
    if (m_descriptor >= 0) ::close(m_descriptor);
    m_descriptor = -1;
  }

  int m_descriptor;
  std::streamsize m_sinceWriteback = 0;
};

}  // namespace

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
    auto file = std::make_unique<WritebackFileBuffer>(descriptor);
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
  if (auto* file = dynamic_cast<WritebackFileBuffer*>(m_buffer.get())) {
    if (!file->Close()) setstate(std::ios::failbit);
  } else if (m_buffer->pubsync() != 0) {
    setstate(std::ios::failbit);
  }
}

bool gadroOpenOutputFile(gadroOutputStream& file, const std::string& fileName, bool holdsKeys, std::string& reason) {
  return file.Open(fileName, holdsKeys, reason);
}
