#pragma once
// The recursive node writer: template elements to STAPL text, placeholders to the values of the
// current store. It holds references to the records it reads and writes; the one who builds it
// (the generator, for each template document) keeps them alive while it writes.
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "gadro/GadroParameterMap.h"
#include "template/SingleDeviceFacts.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

class gadroDOMDoc;
class gadroNodeWriterHooks;
struct gadroNvmState;
struct gadroOutputState;

class gadroNodeWriter {
 public:
  // output: the file and its CRC; store: the current store, which the hooks may switch while the
  // writer runs; device: what the single-device conditions, tags and loops read, with nvm the same
  // NVM state writable (the "NVM_MODULE" loop makes each module current); hooks: null for one device.
  gadroNodeWriter(gadroOutputState& output, ParameterMap*& store, const gadroDeviceRecords& device,
                  gadroNvmState& nvm, gadroNodeWriterHooks* hooks)
      : m_output(output), m_store(store), m_device(device), m_nvm(nvm), m_hooks(hooks) {}

  // A list of section elements: each written once, or repeated as its tags say ("postfix", "aes",
  // "region"); with hooks, the hooks write the list.
  bool gadroRecWriteStaplAlgo(gadroDOMDoc& document, std::vector<xercesc::DOMNode*>& nodes, bool smaFlag);
  // One node and its children; repeat, iteration and count carry the repetition a tag asks for.
  bool gadroRecWriteNode(xercesc::DOMNode* node, gadroDOMDoc& document, bool& repeat, int iteration, int& count,
                         bool smaFlag, int deviceIndex);
  // The current store's value of the name; "?name?" when there is none.
  void WriteParameterToFile(const std::string& name);
  // The suffix a tag gives the parameter name (an "nvm_instance" tag writes its value instead).
  void GetTagString(const std::string& tag, std::string& out, bool& repeat, int iteration, int& count,
                    bool smaFlag, int deviceIndex);
  void WriteTagToFile(const std::string& tag, bool& repeat, int iteration, int& count, bool smaFlag,
                      int deviceIndex);

 private:
  gadroOutputState& m_output;
  ParameterMap*& m_store;
  gadroDeviceRecords m_device;
  gadroNvmState& m_nvm;
  gadroNodeWriterHooks* m_hooks;
};
