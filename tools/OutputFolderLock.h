#pragma once
// One gadro run at a time in an output folder: two runs that write the same output (or outputs
// whose split and SVF files share names) would otherwise move their files into place at the same
// time and leave a set mixed from both. The lock is the folder's own (flock on the folder), so it
// leaves no file behind and goes with the process however the process ends.
#include <filesystem>
#include <functional>

namespace gadrotool {

class OutputFolderLock {
 public:
  // Takes the lock of folder, which exists. When another run holds it, says so once through
  // waiting(), then waits for it. Throws OutputError when the folder cannot be locked.
  OutputFolderLock(const std::filesystem::path& folder, const std::function<void()>& waiting);
  ~OutputFolderLock();
  OutputFolderLock(const OutputFolderLock&) = delete;
  OutputFolderLock& operator=(const OutputFolderLock&) = delete;

  // True when the folder locked is no longer at its path once the lock is had: the run waited for
  // removed the folder it had created. The caller creates the folder anew and locks it again.
  bool FolderReplaced() const { return m_replaced; }

 private:
  int m_descriptor;
  bool m_replaced = false;
};

}  // namespace gadrotool
