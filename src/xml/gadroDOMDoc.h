#pragma once
// One parsed XML file (algorithm template or FROM map) with the lookups the generator needs.
#include <functional>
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
  // default handler), after releasing what it created. A file that is not a regular file, and a
  // document nested deeper than kMaxElementDepth, end the parse with a SAXParseException too.
  gadroDOMDoc(const std::string& fileName, bool doNamespaces,
              xercesc::AbstractDOMParser::ValSchemes validationScheme, const std::string& schemaLocation,
              xercesc::ErrorHandler* errorHandler);
  virtual ~gadroDOMDoc();
  gadroDOMDoc(const gadroDOMDoc&) = delete;
  gadroDOMDoc& operator=(const gadroDOMDoc&) = delete;

  std::string GetAttributeValue(const xercesc::DOMNode* node, const std::string& name) const;
  std::string GetChildAttributeValue(const xercesc::DOMNode* node, const std::string& childName,
                                     const std::string& name) const;
  // The document's own elements, valid while the document lives; the caller never releases them.
  std::vector<xercesc::DOMNode*> GetNodeList(const std::string& tagName) const;
  std::vector<std::string> GetTextList(const std::string& tagName) const;
  // The list's own items, like GetNodeList.
  std::vector<xercesc::DOMNode*> GetChildNodeList(const xercesc::DOMNodeList* list, const std::string& name,
                                                  int endIndex, int startIndex) const;
  std::vector<std::string> GetChildTextList(const xercesc::DOMNodeList* list, const std::string& name,
                                            int endIndex, int startIndex) const;
  virtual void SaveDocument(const std::string& fileName);

  // Entity expansions allowed per document: far above any template, far below exhausting memory.
  static constexpr XMLSize_t kEntityExpansionLimit = 10000;
  // Levels of elements a document may nest, the root element being level 1. The templates nest
  // about 6; every walk over a document recurses once per level, so a deeper document is refused
  // at its first element past this level, before anything is written.
  static constexpr int kMaxElementDepth = 64;

 private:
  class ClosedParser;

  xercesc::XercesDOMParser* m_parser;
  xercesc::ErrorHandler* m_errorHandler;
  xercesc::DOMDocument* m_document;
  bool m_ownsErrorHandler;
  // Outlives the parser: the destructor body deletes the parser before members are destroyed.
  std::unique_ptr<xercesc::SecurityManager> m_security;
};

// Sets up the Xerces platform, once per process; every document is opened after it.
void gadroInitialiseXmlPlatform();
// Narrow text of a Xerces string; empty for null. The transcoded buffer is released.
std::string gadroTranscode(const XMLCh* text);
// The usual way the library opens a document: namespaces on, validation "auto", no schema,
// default handler.
inline constexpr xercesc::AbstractDOMParser::ValSchemes kGadroValAuto = xercesc::AbstractDOMParser::Val_Auto;
// Parses an algorithm template the usual way. When the parser refuses it, prints why, naming the
// file (with the line and column where the parser has them), then rethrows the parser's exception.
std::unique_ptr<gadroDOMDoc> gadroOpenAlgoTemplate(const std::string& fileName);
// As above, for a template parsed elsewhere: parse gives its document or throws what its parser
// threw, and the refusal is printed here, naming fileName.
std::unique_ptr<gadroDOMDoc> gadroOpenAlgoTemplate(const std::string& fileName,
                                                   const std::function<std::unique_ptr<gadroDOMDoc>()>& parse);
