#pragma once
// The sections of one STAPL file in program order (notes, actions, data blocks, procedures), closed
// by the CRC statement.
#include <functional>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "gadro/GadroParameterMap.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

class gadroDOMDoc;
struct gadroOutputState;
struct gadroTemplateState;

// What the section writers of one file read and write.
struct gadroStaplWriter {
  gadroDOMDoc& document;
  const gadroTemplateState& templates;
  gadroOutputState& output;
  // The node writer: writes a list of template elements, with SMA support or not.
  std::function<bool(std::vector<xercesc::DOMNode*>& nodes, bool smaFlag)> writeNodes;
  bool smaSupport;
  ParameterMap* fileStore;  // the store of the file as a whole, which receives "FileCRC"
};

// Every section in order; nothing for a STAPL standard other than "JESD71" and "JESD71_ES". False at
// the first section that fails.
bool gadroWriteAlgoFile(const gadroStaplWriter& writer);
bool gadroWriteStaplNotes(const gadroStaplWriter& writer);
bool gadroWriteStaplActions(const gadroStaplWriter& writer);
bool gadroWriteStaplDataBlocks(const gadroStaplWriter& writer);
bool gadroWriteStaplProcedures(const gadroStaplWriter& writer);
// Stores the CRC of the text written so far as "FileCRC", then writes the CRC sections.
bool gadroWriteStaplFileCRC(const gadroStaplWriter& writer);
