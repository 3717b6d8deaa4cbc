#include "device/BoundaryScan.h"

#include <cstring>
#include <string>

#include "config/gadroConfig.h"
#include "gadro/GadroParameterKeys.h"
#include "host/Tilmor.h"
#include "template/StoreLookup.h"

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

bool gadroBuildBoundaryScan(gadroBoundaryScan& bsr, const gadroDeviceProfile& profile, const gadroAnalogBsr& analog,
                            ParameterMap* store) {
  const Tilmor* world = TilmorGetWorld();
  if (world == nullptr) return false;
  const int rows = world->GetNumTileRows();
  const int cols = world->GetNumTileCols();

  // A second call starts a new pattern instead of extending the first.
  bsr.m_bsrPattern.Clear();
  bsr.m_bsrPatternO0.Clear();
  bsr.m_bsrPatternO1.Clear();
  bsr.m_bsrPatternOt.Clear();
  BsrPatterns patterns{bsr.m_bsrPattern, bsr.m_bsrPatternO0, bsr.m_bsrPatternO1, bsr.m_bsrPatternOt, 0};

  if (profile.m_analogBsr) {
    patterns.AppendGroups(analog.startOffset);
    int remaining = static_cast<int>(analog.positions.size());
    for (int x = cols - 3; x >= 1; --x) {
      if (!IsAnalogPadType(world->GetMtypeOfLoc(x, 0).code)) continue;
      const char* pad = world->GetPadNameFromIoLoc(x, 0);
      if (pad == nullptr) pad = "";
      if (std::strncmp(pad, "GND", 3) == 0 || std::strncmp(pad, "VAR", 3) == 0) continue;
      patterns.AppendCells(1);
      --remaining;
    }
    if (remaining > 1) patterns.AppendCells(remaining - 1);
    patterns.AppendGroups(analog.endPortRemain);
  } else if (cols >= 4) {
    patterns.AppendGroups((cols - 2) / 2);
  }
  if (rows >= 3) patterns.AppendGroups(rows - 2);
  if (cols >= 4) patterns.AppendGroups((cols - 2) / 2);
  if (rows >= 3) patterns.AppendGroups(rows - 2);

  bsr.m_bsrPattern.Flush();
  bsr.m_bsrPatternO0.Flush();
  bsr.m_bsrPatternO1.Flush();
  bsr.m_bsrPatternOt.Flush();

  gadroBitBuffer* initial = &bsr.m_bsrPattern;
  if (gadroDefEquals("PRG_BSR_SET_IO", "1"))
    initial = &bsr.m_bsrPatternO1;
  else if (gadroDefEquals("PRG_BSR_SET_IO", "0"))
    initial = &bsr.m_bsrPatternO0;
  gadroSetBufferParameter(false, store, gadroKey::kBsrInitPattern, initial);
  gadroSetParameter(gadroKey::kBsrLength, store, std::to_string(patterns.length));
  gadroSetBufferParameter(false, store, gadroKey::kBsrInitPatternO0, &bsr.m_bsrPatternO0);
  gadroSetBufferParameter(false, store, gadroKey::kBsrInitPatternO1, &bsr.m_bsrPatternO1);
  gadroSetBufferParameter(false, store, gadroKey::kBsrInitPatternOt, &bsr.m_bsrPatternOt);
  return true;
}
