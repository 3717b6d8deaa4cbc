#pragma once
// The order of a chain file's sections (gadro/GadroCbeInterface.h): the notes and the actions
// once, the data blocks of each device, the procedures of each device, the CRC once. The facade
// asks before each section call whether it is due, and tells afterwards how it went.
#include <string>
#include <vector>

#include "gadro/GadroCbeInterface.h"

class gadroChainOrder {
 public:
  // A new file is open: none of its sections is written.
  void Open();
  // The file is closed: no section is due until the next one opens.
  void Close();

  // The call due next in a chain of the devices targets (target IDs in chain order).
  GadroCbeSectionCall Next(const std::vector<int>& targets) const;
  // Whether a call of section for targetId is due; false with Problem() naming the call that is.
  bool Admit(GadroCbeSection section, int targetId, const std::vector<int>& targets);
  // Why the last call asked about was refused; empty when it was admitted.
  const std::string& Problem() const { return m_problem; }
  // The admitted call was made; after a failed one the file stays incomplete.
  void Done(bool written);

 private:
  bool m_open = false;
  bool m_failed = false;
  int m_written = 0;  // the sections of the open file written so far
  std::string m_problem;
};
