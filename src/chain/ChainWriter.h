#pragma once
// The chain writer: which store is current and for which chain device each section is written, and
// the chain branches of the node writer (chain loops, options, "_DEV" suffixes). It serves the node
// writer as its hooks (template/NodeWriterHooks.h) and writes the elements it chooses through it.
// The hooks' header declares the element, document and node writer types that they all take.
#include <string>
#include <vector>

#include "chain/ChainFlags.h"
#include "chain/ChainState.h"
#include "gadro/GadroParameterMap.h"
#include "template/NodeWriterHooks.h"

class cbeChainWriter final : public gadroNodeWriterHooks {
 public:
  // chain: the stores, the device being written and the chain's NVM and FROM data; current: the
  // node writer's current store, which the chain writer switches; debug: the generator's debug flag.
  cbeChainWriter(gadroChainState& chain, ParameterMap*& current, bool debug)
      : m_chain(chain), m_parameters(current), m_debug(debug) {}

  // The section elements of the device the chain record names (the chain store's for notes, actions
  // and the CRC).
  bool gadroCbeRecWriteStaplAlgo(gadroNodeWriter& writer, gadroDOMDoc& document, std::vector<xercesc::DOMNode*>& nodes,
                                 bool smaFlag);
  // True when the loop type is a chain loop it wrote ("CBEACTION", "CBEREGION", "NVM_MODULE"), with
  // the write's outcome in result; false means the element is transparent.
  bool gadroCbeWriteLoop(gadroNodeWriter& writer, xercesc::DOMNode* node, gadroDOMDoc& document,
                         const std::string& type, bool smaFlag, int deviceIndex, bool& result);
  // False when the write fails; otherwise skip tells whether to leave the option out.
  bool gadroCbeWriteOption(xercesc::DOMNode* node, gadroDOMDoc& document, int iteration, int deviceIndex, bool& skip);
  // The suffix of a tag in chain mode (after the "nvm_instance" test).
  void gadroCbeTagString(const std::string& tag, std::string& out, bool& repeat, int iteration, int& count,
                         int deviceIndex);

  bool WriteSections(gadroNodeWriter& writer, gadroDOMDoc& document, std::vector<xercesc::DOMNode*>& nodes,
                     bool smaFlag) override;
  bool WriteLoop(gadroNodeWriter& writer, xercesc::DOMNode* node, gadroDOMDoc& document, const std::string& type,
                 bool smaFlag, int deviceIndex, bool& written) override;
  bool WriteOption(xercesc::DOMNode* node, gadroDOMDoc& document, int iteration, int deviceIndex,
                   bool& skip) override;
  void TagSuffix(const std::string& tag, std::string& out, bool& repeat, int iteration, int& count,
                 int deviceIndex) override;

 private:
  // Whether the element is left out for the store and its flags (for the chain's action sections,
  // the chain store's), the device the chain record names and the chain's NVM data.
  bool gadroCbeSkip(xercesc::DOMNode* node, gadroDOMDoc& document, const ParameterMap* store,
                    const CbeFlags& flags) const;

  gadroChainState& m_chain;
  ParameterMap*& m_parameters;
  bool m_debug;
};

// Sets the chain writer over the chain record as the node writer's hooks (cbeUse), or removes it.
void SetCbeUse(gadroChainState& chain, ParameterMap*& current, bool debug, bool cbeUse);

// The target IDs of the chain's devices in chain order: the first "ChainDeviceNumbers" device
// stores as registered.
std::vector<int> GetCbeChainTargets(const gadroChainState& chain);
