// The boundary-scan register pattern held while the device is programmed.
#include <cstring>
#include <string>

#include "GadroGenerator.h"
#include "config/gadroConfig.h"
#include "host/Tilmor.h"

namespace {

struct BsrPatterns {
  gadroBitBuffer& initial;
  gadroBitBuffer& output0;
  gadroBitBuffer& output1;
  gadroBitBuffer& tristate;
  int length;

  void AppendGroups(int count) {
    for (int i = 0; i < count; ++i) {
      initial.AppendBits(1, 3);
      output0.AppendBits(3, 3);
      output1.AppendBits(6, 3);
      tristate.AppendBits(5, 3);
      length += 3;
    }
  }

  void AppendCells(int count) {
    for (int i = 0; i < count; ++i) {
      initial.AppendBits(1, 1);
      output0.AppendBits(1, 1);
      output1.AppendBits(1, 1);
      tristate.AppendBits(1, 1);
      ++length;
    }
  }
};

bool IsAnalogPadType(int code) { return (code >= 28 && code <= 31) || code == 49 || code == 50; }

}  // namespace

bool GadroGenerator::GetBSR(int analogStartOffset, int analogEndPortRemain, const std::list<int>& analogBsrList) {
  const Tilmor* world = TilmorGetWorld();
  if (world == nullptr) return false;
  const int rows = world->GetNumTileRows();
  const int cols = world->GetNumTileCols();

  // A second call starts a new pattern instead of extending the first.
  m_bsrPattern.Clear();
  m_bsrPatternO0.Clear();
  m_bsrPatternO1.Clear();
  m_bsrPatternOt.Clear();
  BsrPatterns patterns{m_bsrPattern, m_bsrPatternO0, m_bsrPatternO1, m_bsrPatternOt, 0};

  if (gadroDefEquals("FAM_MKT", "KORVAS")) {
    patterns.AppendGroups(analogStartOffset);
    int remaining = static_cast<int>(analogBsrList.size());
    for (int x = cols - 3; x >= 1; --x) {
      if (!IsAnalogPadType(world->GetMtypeOfLoc(x, 0).code)) continue;
      const char* pad = world->GetPadNameFromIoLoc(x, 0);
      if (pad == nullptr) pad = "";
      if (std::strncmp(pad, "GND", 3) == 0 || std::strncmp(pad, "VAR", 3) == 0) continue;
      patterns.AppendCells(1);
      --remaining;
    }
    if (remaining > 1) patterns.AppendCells(remaining - 1);
    patterns.AppendGroups(analogEndPortRemain);
  } else if (cols >= 4) {
    patterns.AppendGroups((cols - 2) / 2);
  }
  if (rows >= 3) patterns.AppendGroups(rows - 2);
  if (cols >= 4) patterns.AppendGroups((cols - 2) / 2);
  if (rows >= 3) patterns.AppendGroups(rows - 2);

  m_bsrPattern.Flush();
  m_bsrPatternO0.Flush();
  m_bsrPatternO1.Flush();
  m_bsrPatternOt.Flush();

  gadroBitBuffer* initial = &m_bsrPattern;
  if (gadroDefEquals("PRG_BSR_SET_IO", "1"))
    initial = &m_bsrPatternO1;
  else if (gadroDefEquals("PRG_BSR_SET_IO", "0"))
    initial = &m_bsrPatternO0;
  SetBufferParameter(false, m_parameters, "BsrInitPattern", initial);
  SetParameter("BsrLength", m_parameters, std::to_string(patterns.length));
  SetBufferParameter(false, m_parameters, "BsrInitPattern_O0", &m_bsrPatternO0);
  SetBufferParameter(false, m_parameters, "BsrInitPattern_O1", &m_bsrPatternO1);
  SetBufferParameter(false, m_parameters, "BsrInitPattern_Ot", &m_bsrPatternOt);
  return true;
}
