#include "StagedOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;

namespace gadrotool {

namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

StagedOutput::StagedOutput(const fs::path& output) : m_folder(output.parent_path()) {
  if (output.filename().empty()) throw OutputError("the output " + output.string() + " names no file");
  if (m_folder.empty()) m_folder = ".";
  std::error_code status;
  if (fs::is_directory(output, status)) throw OutputError("the output " + output.string() + " is a folder");
  // Remember what did not exist, to take it away again when the run fails.
  for (fs::path folder = m_folder; !folder.empty(); folder = folder.parent_path()) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder, error))) break;
    m_createdFolders.push_back(folder);
    if (folder == folder.parent_path()) break;
  }
  std::error_code error;
  fs::create_directories(m_folder, error);
  if (error) throw OutputError("cannot create the output folder " + m_folder.string() + ": " + error.message());
  if (!fs::is_directory(m_folder, error)) {
    throw OutputError("the output folder " + m_folder.string() + " is not a folder");
  }
  std::string pattern = (m_folder / ("." + output.filename().string() + ".gadro-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    const int problem = errno;
    for (const fs::path& folder : m_createdFolders) fs::remove(folder, error);
    throw OutputError("cannot write into the output folder " + m_folder.string() + ": " + Reason(problem));
  }
  m_staging = pattern;
  m_stagedPath = m_staging / output.filename();
  // A message about a staged file would otherwise send the user to a folder that is gone.
  m_previousSink = SysSetPrintSink([staging = m_staging.string(), folder = m_folder.string()](std::string text) {
    for (std::size_t at = 0; (at = text.find(staging, at)) != std::string::npos; at += folder.size()) {
      text.replace(at, staging.size(), folder);
    }
    std::fputs(text.c_str(), stderr);
  });
}

StagedOutput::~StagedOutput() {
  SysSetPrintSink(m_previousSink);
  std::error_code ignored;
  fs::remove_all(m_staging, ignored);
  if (m_committed) return;
  // Only folders left empty: another process may have put something there meanwhile.
  for (const fs::path& folder : m_createdFolders) {
    if (!fs::remove(folder, ignored)) break;
  }
}

std::vector<fs::path> StagedOutput::Commit() {
  std::vector<fs::path> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(m_staging, error)) {
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename());
  }
  if (error) throw OutputError("cannot read the staging folder " + m_staging.string() + ": " + error.message());
  std::sort(names.begin(), names.end());

  // An earlier run's file is kept by a second link inside the staging folder, so that a failed
  // move can put it back; the backups go with the staging folder.
  const fs::path backups = m_staging / ".previous";
  fs::create_directory(backups, error);
  if (error) throw OutputError("cannot write into " + m_staging.string() + ": " + error.message());
  std::vector<bool> backedUp(names.size(), false);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path target = m_folder / names[i];
    if (!fs::exists(fs::symlink_status(target, error))) continue;
    if (::link(target.c_str(), (backups / names[i]).c_str()) != 0) {
      throw OutputError("cannot replace " + target.string() + ": " + Reason(errno));
    }
    backedUp[i] = true;
  }

  std::vector<fs::path> moved;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path target = m_folder / names[i];
    if (std::rename((m_staging / names[i]).c_str(), target.c_str()) != 0) {
      const int problem = errno;
      for (std::size_t k = 0; k < i; ++k) {
        const fs::path done = m_folder / names[k];
        if (backedUp[k]) {
          std::rename((backups / names[k]).c_str(), done.c_str());
        } else {
          fs::remove(done, error);
        }
      }
      throw OutputError("cannot move the output to " + target.string() + ": " + Reason(problem));
    }
    moved.push_back(target);
  }
  m_committed = true;
  return moved;
}

}  // namespace gadrotool
