// Each STAPL file's sections in program order, closed by the CRC statement.
#include "template/StaplAssembly.h"

#include <string>

#include "gadro/GadroParameterKeys.h"
#include "output/HexString.h"
#include "output/OutputState.h"
#include "template/StoreLookup.h"
#include "template/TemplateState.h"
#include "xml/gadroDOMDoc.h"

using xercesc::DOMNode;

namespace {

// The elements of one section kind: the document's own, which live as long as the document.
class SectionNodes {
 public:
  SectionNodes(gadroDOMDoc& document, const char* tagName) : m_nodes(document.GetNodeList(tagName)) {}
  std::vector<DOMNode*>& Nodes() { return m_nodes; }

 private:
  std::vector<DOMNode*> m_nodes;
};

}  // namespace

bool gadroWriteAlgoFile(const gadroStaplWriter& writer) {
  const std::string& standard = writer.templates.m_staplStandard;
  if (standard != "JESD71" && standard != "JESD71_ES") return true;
  return gadroWriteStaplNotes(writer) && gadroWriteStaplActions(writer) && gadroWriteStaplDataBlocks(writer) &&
         gadroWriteStaplProcedures(writer) && gadroWriteStaplFileCRC(writer);
}

bool gadroWriteStaplNotes(const gadroStaplWriter& writer) {
  SectionNodes notes(writer.document, "note");
  for (DOMNode* note : notes.Nodes()) {
    std::vector<DOMNode*> one(1, note);
    if (!writer.writeNodes(one, false)) return false;
  }
  return true;
}

bool gadroWriteStaplActions(const gadroStaplWriter& writer) {
  SectionNodes actions(writer.document, "action");
  return writer.writeNodes(actions.Nodes(), writer.smaSupport);
}

bool gadroWriteStaplDataBlocks(const gadroStaplWriter& writer) {
  SectionNodes blocks(writer.document, "data");
  return writer.writeNodes(blocks.Nodes(), false);
}

bool gadroWriteStaplProcedures(const gadroStaplWriter& writer) {
  SectionNodes procedures(writer.document, "procedure");
  return writer.writeNodes(procedures.Nodes(), writer.smaSupport);
}

bool gadroWriteStaplFileCRC(const gadroStaplWriter& writer) {
  const std::string crc = HexString(writer.output.m_crc.crc_value(), std::string()).GetStr();
  if (!gadroSetParameter(gadroKey::kFileCrc, writer.fileStore, crc)) return false;
  SectionNodes crcSections(writer.document, "Stapl_CRC");
  return writer.writeNodes(crcSections.Nodes(), false);
}
