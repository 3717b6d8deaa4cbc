#pragma once
// The state of the output stage: the STAPL file being written, its running CRC, and what it shares
// with the files written beside it while it is written.
#include <string>

#include "output/FileCrc.h"
#include "output/OutputStream.h"

class gadroOutputRun;
class gadroBufferTexts;

struct gadroOutputState {
  std::string m_outputFileName;  // the STAPL file being written, or last written
  gadroOutputStream m_progFile;
  ccitt_crc m_crc;               // over the text written since the file was opened
  // The files being written at once for one STAPL file, while they are (output/OutputRun.h).
  gadroOutputRun* m_outputRun = nullptr;
  // The buffer texts made beside a STAPL assembly, while it runs (output/BufferTexts.h).
  gadroBufferTexts* m_bufferTexts = nullptr;
};
