#pragma once
// Device database of the host: tile geometry and pads of the current die. The geometry file is
// the variable "GEOMETRY_FILE" when defined, else "<ZELVO_SW_ROOTDIR>/geometry/<DIE>.geo".
#include <string>

struct TilmorMTYPE {
  int code;  // macro type code of the location
  int variant;
};

class Tilmor {
 public:
  virtual ~Tilmor() = default;
  virtual int GetNumTileRows() const = 0;
  virtual int GetNumTileCols() const = 0;
  virtual TilmorMTYPE GetMtypeOfLoc(int col, int row) const = 0;
  // Pad name of the I/O at that location; "" when there is none.
  virtual const char* GetPadNameFromIoLoc(int col, int row) const = 0;
};

// The current die's database, or null when there is none (or its geometry file is malformed:
// a message naming file and line goes to the print service). Owned by the host.
Tilmor* TilmorGetWorld();
// Host-side management: releases every loaded database. A database also goes, replaced, when its
// file changes on disk. A pointer from TilmorGetWorld stays valid on its thread until that
// thread's next TilmorGetWorld, whatever other threads load or release meanwhile.
void TilmorReset();
// Host-side: the geometry file the database would be read from now, or "" when none can be named.
std::string TilmorGeometryFile();
