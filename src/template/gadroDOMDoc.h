#pragma once
// One parsed XML file (algorithm template or FROM map) with the lookups the generator needs.
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/util/SecurityManager.hpp>

class gadroDOMDoc {
 public:
  // Parses the file. Throws what the parser throws (SAXParseException on a fatal error with the
  // default handler), after releasing what it created.
  gadroDOMDoc(const std::string& fileName, bool doNamespaces,
              xercesc::AbstractDOMParser::ValSchemes validationScheme, const std::string& schemaLocation,
              xercesc::ErrorHandler* errorHandler);
  virtual ~gadroDOMDoc();
  gadroDOMDoc(const gadroDOMDoc&) = delete;
  gadroDOMDoc& operator=(const gadroDOMDoc&) = delete;

  std::string GetAttributeValue(const xercesc::DOMNode* node, const std::string& name) const;
  std::string GetChildAttributeValue(const xercesc::DOMNode* node, const std::string& childName,
                                     const std::string& name) const;
  // Deep copies, owned by the caller (release each with DOMNode::release).
  std::vector<xercesc::DOMNode*> GetNodeList(const std::string& tagName) const;
  std::vector<std::string> GetTextList(const std::string& tagName) const;
  std::vector<xercesc::DOMNode*> GetChildNodeList(const xercesc::DOMNodeList* list, const std::string& name,
                                                  int endIndex, int startIndex) const;
  std::vector<std::string> GetChildTextList(const xercesc::DOMNodeList* list, const std::string& name,
                                            int endIndex, int startIndex) const;
  virtual void SaveDocument(const std::string& fileName);

 // Entity expansions allowed per document: far above any template, far below exhausting memory.
  static constexpr XMLSize_t kEntityExpansionLimit = 10000;

 private:
  class ClosedParser;

  xercesc::XercesDOMParser* m_parser;
  xercesc::ErrorHandler* m_errorHandler;
  xercesc::DOMDocument* m_document;
  bool m_ownsErrorHandler;
  // Outlives the parser: the destructor body deletes the parser before members are destroyed.
  std::unique_ptr<xercesc::SecurityManager> m_security;
};

// Narrow text of a Xerces string; empty for null. The transcoded buffer is released.
std::string gadroTranscode(const XMLCh* text);
// The usual way the library opens a document: namespaces on, validation "auto", no schema,
// default handler.
inline constexpr xercesc::AbstractDOMParser::ValSchemes kGadroValAuto = xercesc::AbstractDOMParser::Val_Auto;
// Parses an algorithm template the usual way. When the parser refuses it, prints why, naming the
// file (with the line and column where the parser has them), then rethrows the parser's exception.
std::unique_ptr<gadroDOMDoc> gadroOpenAlgoTemplate(const std::string& fileName);
