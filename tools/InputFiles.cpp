#include "InputFiles.h"

#include <sys/stat.h>

#include "JobFile.h"
#include "host/HostInputFile.h"

namespace gadrojob {

std::string RegularFileProblem(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return "file not found";
  return S_ISREG(info.st_mode) ? std::string() : std::string("not a regular file");
}

std::string ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, const std::string& where) {
  std::string content;
  std::string reason;
  switch (host_file::ReadInputFile(path.string(), maxBytes, content, reason)) {
    case host_file::ReadStatus::kRead:
      return content;
    case host_file::ReadStatus::kCannotOpen:
      throw JobError(where + ": cannot read the file (" + reason + ")");
    case host_file::ReadStatus::kRefused:
      break;
  }
  throw JobError(where + ": the file " + reason);
}

}  // namespace gadrojob
