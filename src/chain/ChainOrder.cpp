#include "chain/ChainOrder.h"

namespace {
const char* const kSectionCalls[] = {"WriteCbeStaplFileForNotes", "WriteCbeStaplFileForActions",
                                     "WriteCbeStaplFileForDatas", "WriteCbeStaplFileForProcedures",
                                     "WriteCbeStaplFileForCRC"};

bool perDevice(GadroCbeSection section) { return section == eCbeDatas || section == eCbeProcedures; }

std::string callText(GadroCbeSection section, int targetId) {
  std::string text = GadroCbeInterface::SectionCallName(section);
  if (perDevice(section)) text += " for target ID " + std::to_string(targetId);
  return text;
}
}  // namespace

const char* GadroCbeInterface::SectionCallName(GadroCbeSection section) {
  return section >= eCbeNotes && section < eCbeComplete ? kSectionCalls[section] : "";
}

void gadroChainOrder::Open() {
  m_open = true;
  m_failed = false;
  m_written = 0;
}

void gadroChainOrder::Close() { m_open = false; }

GadroCbeSectionCall gadroChainOrder::Next(const std::vector<int>& targets) const {
  GadroCbeSectionCall call;
  if (!m_open || m_failed) return call;
  const int devices = static_cast<int>(targets.size());
  const int first = targets.empty() ? -1 : targets.front();
  int at = m_written;
  if (at < 2) return {at == 0 ? eCbeNotes : eCbeActions, first};
  at -= 2;
  if (at < devices) return {eCbeDatas, targets[static_cast<std::size_t>(at)]};
  at -= devices;
  if (at < devices) return {eCbeProcedures, targets[static_cast<std::size_t>(at)]};
  if (at == devices) return {eCbeCrc, first};
  return call;
}

bool gadroChainOrder::Admit(GadroCbeSection section, int targetId, const std::vector<int>& targets) {
  std::string& problem = m_problem;
  const std::string called = callText(section, targetId);
  if (!m_open) {
    problem = called + " out of order: OpenProgFile is due first";
    return false;
  }
  if (m_failed) {
    problem = called + " out of order: a section of this file failed, so it cannot be completed; OpenProgFile "
                       "is due to start a new one";
    return false;
  }
  const GadroCbeSectionCall due = Next(targets);
  if (due.section == eCbeComplete) {
    problem = called + " out of order: the chain file has all its sections; CloseProgFile is due";
    return false;
  }
  if (section != due.section || (perDevice(section) && targetId != due.deviceTargetId)) {
    problem = called + " out of order: " + callText(due.section, due.deviceTargetId) + " is due";
    return false;
  }
  problem.clear();
  return true;
}

void gadroChainOrder::Done(bool written) {
  if (written)
    ++m_written;
  else
    m_failed = true;
}
