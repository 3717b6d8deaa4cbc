#include "InputFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "JobFile.h"
#include "host/HostInputFile.h"

namespace gadrojob {

std::string InputFileReason(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    return std::string(error == ENOENT || error == ENOTDIR ? "file not found" : "cannot read the file") + " (" +
           std::strerror(error) + ")";
  }
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::string("cannot read the file (") + std::strerror(errno) + ")";
  ::close(descriptor);
  return std::string();
}

std::string MissingOrUnreadable(const std::filesystem::path& path) {
  const std::string reason = InputFileReason(path);
  return reason == "not a regular file" ? std::string() : reason;
}

std::string InputFileProblem(const std::filesystem::path& path, const std::string& shown) {
  const std::string reason = InputFileReason(path);
  if (reason.empty()) return reason;
  const std::size_t open = reason.find(" (");
  return open == std::string::npos ? reason + ": " + shown : reason.substr(0, open) + ": " + shown + reason.substr(open);
}

std::string ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, const std::string& shownFile,
                            const std::string& key) {
  std::string content;
  std::string reason;
  gadrotool::ErrorRecord record;
  record.file = shownFile;
  record.key = key;
  switch (host_file::ReadInputFile(path.string(), maxBytes, content, reason)) {
    case host_file::ReadStatus::kRead:
      return content;
    case host_file::ReadStatus::kCannotOpen:
      record.message = "cannot read the file (" + reason + ")";
      throw JobError(record);
    case host_file::ReadStatus::kRefused:
      break;
  }
  record.message = "the file " + reason;
  throw JobError(record);
}

}  // namespace gadrojob
