// The one output path of the STAPL text: every character goes through here, feeding the running
// CRC, and bit values are given their text on their first write, kept beside their bits.
#include <algorithm>

#include "GadroGenerator.h"
#include "output/BufferTexts.h"
#include "output/OutputRun.h"

void GadroGenerator::gadroWriteFileWithCRC(const std::string& text) {
  // Once another file of the run has failed, this one is given up as well.
  if (m_outputRun != nullptr && m_outputRun->Stopped()) {
    m_progFile.setstate(std::ios::failbit);
    return;
  }
  m_crc.compute_crc(text.data(), text.size());
  m_progFile.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void GadroGenerator::gadroWriteFileWithCRC(rpParameter& parameter) {
  if (m_outputRun != nullptr && m_outputRun->Stopped()) {
    m_progFile.setstate(std::ios::failbit);
    return;
  }
  if (parameter.m_isBuffer != 0 && !parameter.m_hasText &&
      (m_bufferTexts == nullptr || !m_bufferTexts->Take(parameter))) {
    parameter.m_text = parameter.m_buffer != nullptr ? gadroMakeBufferText(*parameter.m_buffer, parameter.m_compressed)
                                                     : std::string();
    parameter.m_hasText = true;
  }
  gadroWriteFileWithCRC(parameter.m_text);
}

void GadroGenerator::gadroWriteSpaceWithCRC(int count) {
  static const std::string kSpaces(64, ' ');
  while (count > 0) {
    const int chunk = std::min<int>(count, static_cast<int>(kSpaces.size()));
    m_crc.compute_crc(kSpaces.data(), static_cast<std::size_t>(chunk));
    m_progFile.write(kSpaces.data(), chunk);
    count -= chunk;
  }
}

void GadroGenerator::gadroEndLineWithCRC() {
  m_crc.compute_crc('\n');
  m_progFile.put('\n');
}
