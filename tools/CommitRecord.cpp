#include "CommitRecord.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StagedOutput.h"

namespace fs = std::filesystem;

namespace gadrotool {

namespace {

constexpr const char* kForwardRecord = ".gadro-commit";
constexpr const char* kUndoRecord = ".gadro-undo";
constexpr const char* kPartRecord = ".gadro-record.part";
// The record's first entry: what the file is, and its layout's version.
constexpr const char kRecordMark[] = "gadro commit record 1";

std::atomic<bool> g_syncing{true};

// A name the record may carry: one file name of the output folder, nothing that leads elsewhere.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool IsRegularFile(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The entries of the record file, or an empty list when it is missing or not one of ours.
std::vector<CommitEntry> ReadRecord(const fs::path& file) {
  std::vector<CommitEntry> set;
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return set;
  struct stat info;
  std::string text;
  // A record of a run names at most a few hundred files: a larger one is no record of ours.
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < (1 << 20)) {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t read = ::read(descriptor, &text[got], text.size() - got);
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) break;
      got += static_cast<std::size_t>(read);
    }
    text.resize(got);
  }
  ::close(descriptor);
  std::size_t at = text.find('\0');
  if (at == std::string::npos || text.compare(0, at, kRecordMark) != 0) return set;
  for (++at; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    if (end == std::string::npos) break;
    const std::string entry = text.substr(at, end - at);
    at = end + 1;
    if (entry.size() < 2 || (entry[0] != '+' && entry[0] != '-') || !PlainName(entry.substr(1))) continue;
    set.push_back({entry.substr(1), entry[0] == '+'});
  }
  return set;
}

void MoveOn(const fs::path& staging, const fs::path& folder, const std::vector<CommitEntry>& set) {
  for (const CommitEntry& entry : set) {
    if (IsRegularFile(staging / entry.name)) std::rename((staging / entry.name).c_str(), (folder / entry.name).c_str());
  }
}

}  // namespace

bool SyncPath(const fs::path& path) {
  if (!g_syncing.load(std::memory_order_relaxed)) return true;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  int synced;
  while ((synced = ::fsync(descriptor)) != 0 && errno == EINTR) {
  }
  const int problem = errno;
  ::close(descriptor);
  errno = problem;
  return synced == 0;
}

void SetSyncing(bool on) { g_syncing.store(on, std::memory_order_relaxed); }

void WriteCommitRecord(const fs::path& staging, CommitState state, const std::vector<CommitEntry>& set) {
  std::string text(kRecordMark, sizeof kRecordMark);
  for (const CommitEntry& entry : set) {
    text += entry.replaces ? '+' : '-';
    text += entry.name;
    text += '\0';
  }
  const fs::path part = staging / kPartRecord;
  const fs::path record = staging / (state == CommitState::kUndo ? kUndoRecord : kForwardRecord);
  auto fail = [&](const std::string& what) {
    const int problem = errno;
    ::unlink(part.c_str());
    throw OutputError("cannot " + what + " " + record.string() + ": " + std::strerror(problem));
  };
  const int descriptor = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) fail("create the commit record");
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t wrote = ::write(descriptor, text.data() + written, text.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ::close(descriptor);
      fail("write the commit record");
    }
    written += static_cast<std::size_t>(wrote);
  }
  if (::close(descriptor) != 0) fail("write the commit record");
  if (!SyncPath(part)) fail("sync the commit record");
  if (std::rename(part.c_str(), record.c_str()) != 0) fail("write the commit record");
  if (!SyncPath(staging)) fail("sync the commit record");
  // The undo record has taken over: the record to move on goes (an undo record wins while both are there).
  if (state == CommitState::kUndo) ::unlink((staging / kForwardRecord).c_str());
}

void UndoMoves(const fs::path& staging, const fs::path& folder, const std::vector<CommitEntry>& set) {
  const fs::path previous = staging / kPreviousFolder;
  for (const CommitEntry& entry : set) {
    const fs::path target = folder / entry.name;
    if (entry.replaces) {
      // Renaming the second link over a final name that still is the earlier file changes nothing.
      if (IsRegularFile(previous / entry.name)) std::rename((previous / entry.name).c_str(), target.c_str());
    } else if (!IsRegularFile(staging / entry.name)) {
      ::unlink(target.c_str());  // moved, and no earlier run had the name
    }
  }
  SyncPath(folder);
}

bool HoldsCommitRecord(const fs::path& staging) {
  return IsRegularFile(staging / kUndoRecord) || IsRegularFile(staging / kForwardRecord);
}

CommitState SettleLeftStaging(const fs::path& staging, const fs::path& folder) {
  CommitState state = CommitState::kNone;
  if (IsRegularFile(staging / kUndoRecord)) {
    state = CommitState::kUndo;
    UndoMoves(staging, folder, ReadRecord(staging / kUndoRecord));
  } else if (IsRegularFile(staging / kForwardRecord)) {
    state = CommitState::kForward;
    MoveOn(staging, folder, ReadRecord(staging / kForwardRecord));
    SyncPath(folder);
  }
  std::error_code ignored;
  fs::remove_all(staging, ignored);
  return state;
}

}  // namespace gadrotool
