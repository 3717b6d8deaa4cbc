#include "output/OutputPath.h"

#include <algorithm>

#include "output/OutputRun.h"

void gadroOpenProgFile(gadroOutputState& out, const char* fileName) {
  gadroCloseProgFile(out);
  // Each file has a CRC of its own text.
  out.m_crc.init_crc();
  if (fileName == nullptr) {
    out.m_outputFileName.clear();
    out.m_progFile.setstate(std::ios::failbit);
    return;
  }
  out.m_outputFileName = fileName;
  std::string reason;  // the caller reports a file that cannot be created by its stream state
  out.m_progFile.Open(fileName, false, reason);
}

void gadroCloseProgFile(gadroOutputState& out) {
  if (out.m_progFile.is_open()) out.m_progFile.close();
}

bool gadroOutputStopped(gadroOutputState& out) {
  // Once another file of the run has failed, this one is given up as well.
  if (out.m_outputRun == nullptr || !out.m_outputRun->Stopped()) return false;
  out.m_progFile.setstate(std::ios::failbit);
  return true;
}

void gadroWriteFileWithCRC(gadroOutputState& out, const std::string& text) {
  if (gadroOutputStopped(out)) return;
  out.m_crc.compute_crc(text.data(), text.size());
  out.m_progFile.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void gadroWriteSpaceWithCRC(gadroOutputState& out, int count) {
  static const std::string kSpaces(64, ' ');
  while (count > 0) {
    const int chunk = std::min<int>(count, static_cast<int>(kSpaces.size()));
    out.m_crc.compute_crc(kSpaces.data(), static_cast<std::size_t>(chunk));
    out.m_progFile.write(kSpaces.data(), chunk);
    count -= chunk;
  }
}

void gadroEndLineWithCRC(gadroOutputState& out) {
  out.m_crc.compute_crc('\n');
  out.m_progFile.put('\n');
}
