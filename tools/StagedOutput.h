#pragma once
// The output of one run of the gadro command, written into a hidden folder beside the final files
// and moved to the final names only once the whole run has succeeded. A failed, interrupted or
// killed run therefore never leaves a file under a final name, nor changes one of an earlier run.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/SysPrint.h"

namespace gadrotool {

// A fault of the output folder; what() names the folder or file and the system's reason.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StagedOutput {
 public:
  // Creates the output's folder when missing and the hidden staging folder
  // ".<output file name>.gadro-XXXXXX" inside it. Throws OutputError.
  explicit StagedOutput(const std::filesystem::path& output);
  // While it lives, the library's messages name the final folder in place of the staging folder.
  // Without Commit: removes the staging folder with everything in it, and the folders it created.
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Where the run writes the output: the output's file name inside the staging folder. The library
  // names the other files of the run after it (split STAPL files, SVF files), so they land there too.
  const std::filesystem::path& StagedPath() const { return m_stagedPath; }

  // Moves every file of the staging folder to its final name in the output folder, all or none:
  // when a move fails, the files already moved are put back as they were. Gives the final paths,
  // sorted. Throws OutputError.
  std::vector<std::filesystem::path> Commit();

 private:
  std::filesystem::path m_folder;
  std::filesystem::path m_staging;
  std::filesystem::path m_stagedPath;
  std::vector<std::filesystem::path> m_createdFolders;  // innermost first
  bool m_committed = false;
  SysPrintSink m_previousSink;
};

}  // namespace gadrotool
