#pragma once
// The FPGA array bitstream of one run, as the array stage reads it from the core data file.
#include "data/gadroBitBuffer.h"

struct gadroArrayState {
  gadroBitBuffer m_arrayData;
};
