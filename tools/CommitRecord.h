#pragma once
// The record that makes the move of a run's files to their final names all or nothing, whatever
// moment the process is killed at (SIGKILL, power loss). It lives in the staging folder beside the
// staged files:
// - no record: nothing has been moved yet; the staging folder is simply removed;
// - ".gadro-commit": the new set is decided; the files still in the staging folder are moved on;
// - ".gadro-undo": a move failed; the files already moved are taken back, the earlier run's files
//   (kept by a second link in ".previous") put back in their place.
// A record is written whole (a new file synced, then renamed) and lists every name of the set with
// whether an earlier run's file had it. The next run into the folder settles a record that a run
// since gone has left, before it does anything else.
#include <filesystem>
#include <string>
#include <vector>

namespace gadrotool {

struct CommitEntry {
  std::string name;  // a file name in the output folder
  bool replaces;     // an earlier run's file has the name; its second link is in ".previous"
};

enum class CommitState { kNone, kForward, kUndo };

constexpr const char* kPreviousFolder = ".previous";

// Flushes a file or folder to the disk (fsync); false with errno when that fails. A no-op answering
// true while syncing is turned off (SetSyncing).
bool SyncPath(const std::filesystem::path& path);
// Syncing is on unless a measurement turns it off to compare.
void SetSyncing(bool on);

// Writes the record of state (kForward or kUndo) into staging, replacing one there, synced with
// its folder. Throws OutputError.
void WriteCommitRecord(const std::filesystem::path& staging, CommitState state, const std::vector<CommitEntry>& set);

// Takes the files of set back out of folder and puts the earlier run's files back, as far as they
// were moved; safe to run again.
void UndoMoves(const std::filesystem::path& staging, const std::filesystem::path& folder,
               const std::vector<CommitEntry>& set);

// Whether staging holds a commit record (to move on or to undo).
bool HoldsCommitRecord(const std::filesystem::path& staging);

// Completes or undoes what the record in staging, a staging folder of folder left by a run that is
// gone, says, then removes staging. Returns the state the record was in.
CommitState SettleLeftStaging(const std::filesystem::path& staging, const std::filesystem::path& folder);

}  // namespace gadrotool
