#pragma once
// What a writer of several devices in one file changes in the node writer (template/NodeWriter.h).
// Without hooks the node writer writes one device from its prepared data; a node writer with hooks
// hands these four decisions to them, so that it needs no knowledge of what the hooks serve. The
// section and loop hooks are given the node writer and write the elements they choose through it.
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

class gadroDOMDoc;
class gadroNodeWriter;

class gadroNodeWriterHooks {
 public:
  virtual ~gadroNodeWriterHooks() = default;

  // section: writes a list of section elements in place of the single-device loop.
  virtual bool WriteSections(gadroNodeWriter& writer, gadroDOMDoc& document, std::vector<xercesc::DOMNode*>& nodes,
                             bool smaFlag) = 0;
  // loop: true when the hooks wrote a loop of this type, with the write's outcome in written; false
  // leaves the element transparent.
  virtual bool WriteLoop(gadroNodeWriter& writer, xercesc::DOMNode* node, gadroDOMDoc& document,
                         const std::string& type, bool smaFlag, int deviceIndex, bool& written) = 0;
  // option: false when the write fails; otherwise skip tells whether to leave the option out.
  virtual bool WriteOption(xercesc::DOMNode* node, gadroDOMDoc& document, int iteration, int deviceIndex,
                           bool& skip) = 0;
  // tag: the suffix of a parameter tag (after the "nvm_instance" test, which holds for every writer).
  virtual void TagSuffix(const std::string& tag, std::string& out, bool& repeat, int iteration, int& count,
                         int deviceIndex) = 0;
};
