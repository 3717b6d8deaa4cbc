#pragma once
// The boundary-scan register pattern held while the device is programmed: four variants built in
// step from the device database's geometry and, for the analog family, the analog ports of the
// device data.
#include <list>

#include "data/gadroBitBuffer.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroParameterMap.h"

struct gadroBoundaryScan {
  gadroBitBuffer m_bsrPattern;    // "BsrInitPattern" unless "PRG_BSR_SET_IO" chooses another
  gadroBitBuffer m_bsrPatternO1;  // "BsrInitPattern_O1"
  gadroBitBuffer m_bsrPatternO0;  // "BsrInitPattern_O0"
  gadroBitBuffer m_bsrPatternOt;  // "BsrInitPattern_Ot"
};

// The analog boundary-scan data of the device data sections ("DEVICE_BSR_INFO").
struct gadroAnalogBsr {
  int startOffset = 0;
  int endPortRemain = 0;
  std::list<int> positions;  // only their count is used
};

// Builds the patterns afresh and puts them and "BsrLength" into the store, which refers to the
// record's buffers. False, with nothing stored, when the host has no device database.
bool gadroBuildBoundaryScan(gadroBoundaryScan& bsr, const gadroDeviceProfile& profile, const gadroAnalogBsr& analog,
                            ParameterMap* store);
