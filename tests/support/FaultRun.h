#pragma once
// What the fault tables of gadro generate and gadro chain share: a run of the command under a file
// size limit, the folder marker of their expected texts, and the names a failed run leaves behind.
#include <filesystem>
#include <set>
#include <string>

#include "RunCommand.h"

namespace faultrun {

namespace fs = std::filesystem;

// The gadro command with its arguments; with fileSizeLimit > 0 it runs with that RLIMIT_FSIZE and
// SIGXFSZ ignored, so that a write past the limit fails like a write to a full disk.
inline CommandResult RunGadroLimited(const std::string& arguments, long fileSizeLimit) {
  if (fileSizeLimit <= 0) return RunGadro(arguments);
  return RunGadro(arguments, "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(fileSizeLimit));
}

// text with every "@" replaced by folder.
inline std::string Expand(std::string text, const std::string& folder) {
  for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += folder.size())
    text.replace(at, 1, folder);
  return text;
}

// The names in folder, hidden ones included.
inline std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace faultrun
