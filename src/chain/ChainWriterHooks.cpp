// Chain mode: the node writer's hooks, served by the chain writer's branches (ChainWriter.cpp).
#include <memory>

#include "chain/ChainWriter.h"

bool cbeChainWriter::WriteSections(gadroNodeWriter& writer, gadroDOMDoc& document,
                                   std::vector<xercesc::DOMNode*>& nodes, bool smaFlag) {
  return gadroCbeRecWriteStaplAlgo(writer, document, nodes, smaFlag);
}

bool cbeChainWriter::WriteLoop(gadroNodeWriter& writer, xercesc::DOMNode* node, gadroDOMDoc& document,
                               const std::string& type, bool smaFlag, int deviceIndex, bool& written) {
  return gadroCbeWriteLoop(writer, node, document, type, smaFlag, deviceIndex, written);
}

bool cbeChainWriter::WriteOption(xercesc::DOMNode* node, gadroDOMDoc& document, int iteration, int deviceIndex,
                                 bool& skip) {
  return gadroCbeWriteOption(node, document, iteration, deviceIndex, skip);
}

void cbeChainWriter::TagSuffix(const std::string& tag, std::string& out, bool& repeat, int iteration, int& count,
                               int deviceIndex) {
  gadroCbeTagString(tag, out, repeat, iteration, count, deviceIndex);
}

void SetCbeUse(gadroChainState& chain, ParameterMap*& current, bool debug, bool cbeUse) {
  chain.m_writerHooks = cbeUse ? std::make_unique<cbeChainWriter>(chain, current, debug) : nullptr;
}
