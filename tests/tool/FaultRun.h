#pragma once
// What the fault tables of gadro generate and gadro chain share: a run of the command under a file
// size limit, and the check that a failed run left no file under a final output name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "RunCommand.h"

namespace faultrun {

namespace fs = std::filesystem;

// The gadro command with its arguments; with fileSizeLimit > 0 it runs with that RLIMIT_FSIZE and
// SIGXFSZ ignored, so that a write past the limit fails like a write to a full disk.
inline CommandResult RunGadroLimited(const std::string& arguments, long fileSizeLimit) {
  std::string command = GADRO_BINARY_DIR "/tools/gadro " + arguments;
  if (fileSizeLimit > 0) {
    command = "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(fileSizeLimit) + " " + command;
  }
  return RunCommand("sh -c " + Quote(command));
}

inline std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names in folder, hidden ones included.
inline std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace faultrun
