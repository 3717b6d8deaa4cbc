// Each STAPL file's sections in program order, closed by the CRC statement.
#include "template/StaplAssembly.h"

#include <string>
#include <vector>

#include "gadro/GadroParameterKeys.h"
#include "output/HexString.h"
#include "output/OutputState.h"
#include "template/StoreLookup.h"
#include "template/TemplateState.h"
#include "xml/gadroDOMDoc.h"

using xercesc::DOMNode;

bool gadroWriteAlgoFile(const gadroStaplWriter& writer) {
  const std::string& standard = writer.templates.m_staplStandard;
  if (standard != "JESD71" && standard != "JESD71_ES") return true;
  return gadroWriteStaplNotes(writer) && gadroWriteStaplActions(writer) && gadroWriteStaplDataBlocks(writer) &&
         gadroWriteStaplProcedures(writer) && gadroWriteStaplFileCRC(writer);
}

bool gadroWriteStaplNotes(const gadroStaplWriter& writer) {
  for (DOMNode* note : writer.document.GetNodeList("note")) {
    std::vector<DOMNode*> one(1, note);
    if (!writer.writeNodes(one, false)) return false;
  }
  return true;
}

bool gadroWriteStaplActions(const gadroStaplWriter& writer) {
  std::vector<DOMNode*> actions = writer.document.GetNodeList("action");
  return writer.writeNodes(actions, writer.smaSupport);
}

bool gadroWriteStaplDataBlocks(const gadroStaplWriter& writer) {
  std::vector<DOMNode*> blocks = writer.document.GetNodeList("data");
  return writer.writeNodes(blocks, false);
}

bool gadroWriteStaplProcedures(const gadroStaplWriter& writer) {
  std::vector<DOMNode*> procedures = writer.document.GetNodeList("procedure");
  return writer.writeNodes(procedures, writer.smaSupport);
}

bool gadroWriteStaplFileCRC(const gadroStaplWriter& writer) {
  const std::string crc = HexString(writer.output.m_crc.crc_value(), std::string()).GetStr();
  if (!gadroSetParameter(gadroKey::kFileCrc, writer.fileStore, crc)) return false;
  std::vector<DOMNode*> crcSections = writer.document.GetNodeList("Stapl_CRC");
  return writer.writeNodes(crcSections, false);
}
