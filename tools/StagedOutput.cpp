#include "StagedOutput.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "CommitRecord.h"
#include "InterruptCleanup.h"
#include "OutputFolderLock.h"

namespace fs = std::filesystem;

namespace gadrotool {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// The longest file name the folder takes (or, while it does not exist yet, its nearest existing
// parent).
std::size_t LongestFileName(fs::path folder) {
  std::error_code error;
  while (!folder.empty() && !fs::is_directory(folder, error) && folder != folder.parent_path()) {
    folder = folder.parent_path();
  }
  const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

// The process a staging folder name carries after the prefix ("<pid>-XXXXXX"), or 0.
pid_t StagingProcess(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  char* end = nullptr;
  const long process = std::strtol(name.c_str() + prefix.size(), &end, 10);
  return end != name.c_str() + prefix.size() && *end == '-' && process > 0 ? static_cast<pid_t>(process) : 0;
}

// The process of any output's staging folder name (".<name>.gadro-<pid>-XXXXXX"), or 0.
pid_t AnyStagingProcess(const std::string& name) {
  const std::size_t mark = name.rfind(".gadro-");
  if (name.empty() || name[0] != '.' || mark == std::string::npos || mark == 0) return 0;
  const pid_t process = StagingProcess(name, name.substr(0, mark + 7));
  const std::size_t dash = name.find('-', mark + 7);
  return dash != std::string::npos && name.size() - dash == 7 ? process : 0;
}

}  // namespace

StagedOutput::StagedOutput(const fs::path& output, std::size_t longestSuffix) : m_folder(output.parent_path()) {
  if (output.filename().empty()) throw OutputError("the output " + output.string() + " names no file");
  if (m_folder.empty()) m_folder = ".";
  m_fileName = output.filename().string();
  std::error_code status;
  if (fs::is_directory(output, status)) throw OutputError("the output " + output.string() + " is a folder");
  CheckNameLength(longestSuffix);

  // From here on a stop signal removes what the run has created.
  m_interrupts = std::make_unique<InterruptCleanup>([this] { Discard(); });
  try {
    for (int attempt = 1;; ++attempt) {
      CreateFolders();
      m_lock = std::make_unique<OutputFolderLock>(m_folder, [this] {
        std::fprintf(stderr, "gadro: another gadro run is writing into %s; waiting for it to finish\n",
                     m_folder.c_str());
      });
      if (!m_lock->FolderReplaced()) break;
      m_lock.reset();
      if (attempt == 10) throw OutputError("the output folder " + m_folder.string() + " keeps being removed");
    }
    RemoveLeftStaging();
    std::string pattern = (m_folder / (m_stagingPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    const std::unique_lock<std::mutex> hold = InterruptCleanup::Hold();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw OutputError("cannot write into the output folder " + m_folder.string() + ": " + Reason(errno));
    }
    m_staging = pattern;
  } catch (...) {
    {
      const std::unique_lock<std::mutex> hold = InterruptCleanup::Hold();
      Discard();
    }
    m_lock.reset();
    m_interrupts.reset();
    throw;
  }
  m_stagedPath = m_staging / m_fileName;
  // A message about a staged file would otherwise send the user to a folder that is gone.
  // The message then goes where it went before (the command may keep it for its report).
  m_previousSink = SysSetPrintSink([this, staging = m_staging.string(), folder = m_folder.string()](std::string text) {
    for (std::size_t at = 0; (at = text.find(staging, at)) != std::string::npos; at += folder.size()) {
      text.replace(at, staging.size(), folder);
    }
    if (m_previousSink) {
      m_previousSink(text);
    } else {
      std::fputs(text.c_str(), stderr);
    }
  });
  m_sinkReplaced = true;
}

StagedOutput::~StagedOutput() {
  if (m_sinkReplaced) SysSetPrintSink(m_previousSink);
  {
    const std::unique_lock<std::mutex> hold = InterruptCleanup::Hold();
    Discard();
  }
  m_lock.reset();
  m_interrupts.reset();
}

void StagedOutput::CheckNameLength(std::size_t longestSuffix) const {
  const std::size_t longest = LongestFileName(m_folder);
  if (m_fileName.size() + longestSuffix <= longest) return;
  std::string what = "the output file name " + m_fileName + " has " + std::to_string(m_fileName.size()) + " characters";
  if (longestSuffix > 0) {
    what += "; the names of the run's other files (SVF and split files) add up to " + std::to_string(longestSuffix);
  }
  throw OutputError(what + ", and a file name in " + m_folder.string() + " has at most " + std::to_string(longest));
}

void StagedOutput::CreateFolders() {
  // Remember what did not exist, to take it away again when the run fails.
  std::vector<fs::path> missing;
  for (fs::path folder = m_folder; !folder.empty(); folder = folder.parent_path()) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder, error))) break;
    missing.push_back(folder);
    if (folder == folder.parent_path()) break;
  }
  const std::unique_lock<std::mutex> hold = InterruptCleanup::Hold();
  for (const fs::path& folder : missing) {
    if (std::find(m_createdFolders.begin(), m_createdFolders.end(), folder) == m_createdFolders.end()) {
      m_createdFolders.push_back(folder);
    }
  }
  std::error_code error;
  fs::create_directories(m_folder, error);
  if (error) throw OutputError("cannot create the output folder " + m_folder.string() + ": " + error.message());
  if (!fs::is_directory(m_folder, error)) {
    throw OutputError("the output folder " + m_folder.string() + " is not a folder");
  }
  // The staging folder's name must fit where the output's does: the output's name is cut to make
  // room for ".", ".gadro-", the process number and "-XXXXXX".
  const std::size_t marks = std::string("..gadro-4294967295-XXXXXX").size();
  const std::size_t room = std::max(LongestFileName(m_folder), marks + 1) - marks;
  m_stagingPrefix = "." + m_fileName.substr(0, room) + ".gadro-";
}

// Runs into this folder take turns and the lock is held: a staging folder whose process is gone was
// left by a run that was killed. One of this output is settled and removed; one of another output
// only when it holds a commit record (its set may be half moved), else it is that output's to remove.
void StagedOutput::RemoveLeftStaging() const {
  std::error_code error;
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(m_folder, error)) {
    const std::string name = entry.path().filename().string();
    const bool ours = StagingProcess(name, m_stagingPrefix) != 0;
    const pid_t process = ours ? StagingProcess(name, m_stagingPrefix) : AnyStagingProcess(name);
    if (process == 0 || process == ::getpid()) continue;
    if (::kill(process, 0) == 0 || errno != ESRCH) continue;
    if (ours || HoldsCommitRecord(entry.path())) left.push_back(entry.path());
  }
  for (const fs::path& staging : left) SettleLeftStaging(staging, m_folder);
}

void StagedOutput::Discard() {
  std::error_code ignored;
  // On a signal the library may still be creating files in the staging folder: once the folder
  // is gone no file can be created in it.
  for (int attempt = 0; attempt < 10 && !m_staging.empty() && fs::exists(fs::symlink_status(m_staging, ignored));
       ++attempt) {
    fs::remove_all(m_staging, ignored);
  }
  m_staging.clear();
  // Only folders left empty: another process may have put something there meanwhile.
  if (!m_committed) {
    for (const fs::path& folder : m_createdFolders) {
      if (!fs::remove(folder, ignored)) break;
    }
  }
  m_createdFolders.clear();
}

std::vector<fs::path> StagedOutput::Commit() {
  // A stop signal waits until every file is in place, or every move undone; once the commit has
  // begun, the run finishes whatever signal comes.
  const std::unique_lock<std::mutex> hold = InterruptCleanup::Hold();
  InterruptCleanup::LetRunFinish();
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(m_staging, error)) {
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  }
  if (error) throw OutputError("cannot read the staging folder " + m_staging.string() + ": " + error.message());
  std::sort(names.begin(), names.end());

  // An earlier run's file is kept by a second link inside the staging folder, so that a failed
  // move can put it back; the backups go with the staging folder.
  const fs::path backups = m_staging / kPreviousFolder;
  fs::create_directory(backups, error);
  if (error) throw OutputError("cannot write into " + m_staging.string() + ": " + error.message());
  std::vector<CommitEntry> set;
  for (const std::string& name : names) {
    const fs::path target = m_folder / name;
    const bool replaces = fs::exists(fs::symlink_status(target, error));
    if (replaces && ::link(target.c_str(), (backups / name).c_str()) != 0) {
      throw OutputError("cannot replace " + target.string() + ": " + Reason(errno));
    }
    set.push_back({name, replaces});
  }

  // What a crash must find on the disk before the record decides the new set: the files' data and
  // the staging folder's names.
  for (const std::string& name : names) {
    if (!SyncPath(m_staging / name)) throw OutputError("cannot sync " + (m_staging / name).string() + ": " + Reason(errno));
  }
  if (!SyncPath(backups) || !SyncPath(m_staging)) {
    throw OutputError("cannot sync the staging folder " + m_staging.string() + ": " + Reason(errno));
  }
  WriteCommitRecord(m_staging, CommitState::kForward, set);

  std::vector<fs::path> moved;
  for (const CommitEntry& entry : set) {
    const fs::path target = m_folder / entry.name;
    if (std::rename((m_staging / entry.name).c_str(), target.c_str()) != 0) {
      const int problem = errno;
      try {
        WriteCommitRecord(m_staging, CommitState::kUndo, set);
      } catch (const OutputError&) {
        // Undone below all the same; only a crash meanwhile would find the set half moved.
      }
      UndoMoves(m_staging, m_folder, set);
      throw OutputError("cannot move the output to " + target.string() + ": " + Reason(problem));
    }
    moved.push_back(target);
  }
  m_committed = true;
  if (!SyncPath(m_folder)) {
    std::fprintf(stderr, "gadro: warning: the files are in place, but the folder %s could not be synced: %s\n",
                 m_folder.c_str(), Reason(errno).c_str());
  }
  return moved;
}

}  // namespace gadrotool
