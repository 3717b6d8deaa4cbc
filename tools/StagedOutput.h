#pragma once
// The output of one run of the gadro command, written into a hidden folder beside the final files
// and moved to the final names only once the whole run has succeeded. A failed or interrupted
// (SIGINT, SIGTERM, SIGHUP before the move began) run never leaves a file under a final name, nor
// changes one of an earlier run. The move is all or nothing under a crash too (see CommitRecord.h):
// a run killed while it moves leaves a record that the next run into the folder completes first.
// Runs that write into the same folder take turns, so that two runs of the same output never leave
// a set mixed from both.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/SysPrint.h"

namespace gadrotool {

class InterruptCleanup;
class OutputFolderLock;

// A fault of the output folder; what() names the folder or file and the system's reason.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class StagedOutput {
 public:
  // Creates the output's folder when missing, waits for any other run writing into that folder,
  // settles the staging folders that runs since gone have left (see RemoveLeftStaging), and creates the
  // hidden staging folder ".<output file name>.gadro-<process>-XXXXXX" inside it (the name cut so
  // that it fits). longestSuffix: the most characters the run appends to the output's file name
  // for its other files; a name that cannot then be written in the folder is refused here.
  // Throws OutputError.
  explicit StagedOutput(const std::filesystem::path& output, std::size_t longestSuffix = 0);
  // While it lives, the library's messages name the final folder in place of the staging folder.
  // Without Commit: removes the staging folder with everything in it, and the folders it created;
  // a stop signal does the same before the process ends.
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Where the run writes the output: the output's file name inside the staging folder. The library
  // names the other files of the run after it (split STAPL files, SVF files), so they land there too.
  const std::filesystem::path& StagedPath() const { return m_stagedPath; }

  // Moves every file of the staging folder to its final name in the output folder, all or none:
  // the files are synced to the disk, a commit record decides the new set, and when a move fails
  // the files already moved are put back as they were. From its start a stop signal lets it and
  // the run finish. Gives the final paths, sorted. Throws OutputError.
  std::vector<std::filesystem::path> Commit();

 private:
  void CheckNameLength(std::size_t longestSuffix) const;
  void CreateFolders();
  void RemoveLeftStaging() const;
  // Removes what the run created and did not commit; safe to run again.
  void Discard();

  std::filesystem::path m_folder;
  std::string m_fileName;
  std::string m_stagingPrefix;  // ".<output file name, cut>.gadro-"
  std::filesystem::path m_staging;
  std::filesystem::path m_stagedPath;
  std::vector<std::filesystem::path> m_createdFolders;  // innermost first
  bool m_committed = false;
  std::unique_ptr<InterruptCleanup> m_interrupts;
  std::unique_ptr<OutputFolderLock> m_lock;
  bool m_sinkReplaced = false;
  SysPrintSink m_previousSink;
};

}  // namespace gadrotool
