#pragma once
// The output of `gadro generate --check-only`: the library's whole generation goes into memory that
// only counts its bytes (the host's output sink), so that no file, and no key, reaches a disk. Older
// versions generated into a scratch folder "gadro-check-<process>" in the temporary folder; such a
// folder of this user that a killed run left there is removed.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RunReport.h"
#include "host/SysOutput.h"

namespace gadrotool {

class CheckOnlySink {
 public:
  // Takes the library's output from now on.
  CheckOnlySink();
  // Gives the output back to the file system.
  ~CheckOnlySink();
  CheckOnlySink(const CheckOnlySink&) = delete;
  CheckOnlySink& operator=(const CheckOnlySink&) = delete;

  // The files the library created, by the names it gave them, with their sizes, sorted.
  std::vector<ReportedFile> Files() const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<std::atomic<std::uint64_t>>> m_files;
  SysOutputSink m_previous;
};

// Removes the scratch folders "gadro-check-<process>" of this user in the temporary folder whose
// process is gone.
void RemoveLeftCheckFolders();

}  // namespace gadrotool
