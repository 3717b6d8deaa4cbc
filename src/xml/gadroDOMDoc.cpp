// The template and FROM map documents. Both come from outside the library, so the parser is
// closed to the outside world: no external DTD, no external entity, bounded entity expansion,
// bounded nesting, and only a regular file is parsed.
#include "xml/gadroDOMDoc.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PanicHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/RuntimeException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "frame/gadroInputFile.h"
#include "frame/gadroMessage.h"
#include "host/ZelvoText.h"

using namespace xercesc;

namespace {

// Owns the result of XMLString::transcode in either direction.
template <typename T>
struct TranscodedText {
  explicit TranscodedText(T* text) : m_text(text) {}
  ~TranscodedText() { XMLString::release(&m_text); }
  TranscodedText(const TranscodedText&) = delete;
  TranscodedText& operator=(const TranscodedText&) = delete;
  T* m_text;
};

std::string TrimmedText(const XMLCh* text) { return ZelvoTrim(gadroTranscode(text)); }

bool NameEquals(const DOMNode* node, const std::string& name) {
  return node != nullptr && gadroTranscode(node->getNodeName()) == name;
}


// A fatal error of the document as the default handler reports one: without a position when the
// parser has not read the file.
[[noreturn]] void ThrowParseError(const std::string& message, const std::string& fileName, const Locator* where) {
  TranscodedText<XMLCh> text(XMLString::transcode(message.c_str()));
  if (where != nullptr) throw SAXParseException(text.m_text, *where);
  TranscodedText<XMLCh> systemId(XMLString::transcode(fileName.c_str()));
  throw SAXParseException(text.m_text, nullptr, systemId.m_text, 0, 0);
}

// Only a regular file goes to the parser, which would wait forever on a FIFO or read /dev/zero
// without end. A file that cannot be opened is left to the parser, which reports it as usual.
void RefuseIrregularFile(const std::string& fileName) {
  std::FILE* file = nullptr;
  std::uint64_t size = 0;
  std::string reason;
  const gadroInputOpen opened = gadroOpenInputFile(fileName, file, size, reason);
  if (file != nullptr) std::fclose(file);
  if (opened == gadroInputOpen::kNotRegular) ThrowParseError(fileName + " " + reason, fileName, nullptr);
}

}  // namespace

// Xerces hands a fault it cannot recover from (a platform it could not set up, a mutex that failed,
// often for want of memory) to its panic handler, whose default ends the process with status 255.
// This one throws instead, so that the run fails with its message like any other fault.
class gadroXmlPanicHandler : public PanicHandler {
 public:
  void panic(const PanicReasons reason) override {
    throw std::runtime_error(std::string("the XML parser stopped: ") + getPanicReasonString(reason));
  }
};

// The Xerces platform is set up once per process: its initialisation is not safe to run on two
// threads at once, and documents are opened on any thread. The library never terminates it. A
// set-up that failed leaves the platform half made, and Xerces would take a second call as done:
// so its fault is kept, and every later call throws it again.
void gadroInitialiseXmlPlatform() {
  static std::once_flag initialised;
  static std::exception_ptr failure;
  std::call_once(initialised, [] {
    static gadroXmlPanicHandler panicHandler;
    try {
      XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, &panicHandler);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

// A DOM parser that refuses every resource the document names itself. The external DTD subset
// is answered with a blank text, so that a DOCTYPE with a system identifier still parses; any
// other external entity ends the parse with a fatal error (SAXParseException with the default
// handler). Only the caller's own schema location is resolved as usual.
class gadroDOMDoc::ClosedParser : public XercesDOMParser, public XMLEntityResolver {
 public:
  explicit ClosedParser(const std::string& schemaLocation)
      : XercesDOMParser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr), m_schemaLocation(schemaLocation) {
    setXMLEntityResolver(this);
  }

  // The depth is counted as the elements open, so that a document nested far too deep stops at
  // its first element past the bound instead of being read whole.
  void startElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const XMLCh* const elemPrefix,
                    const RefVectorOf<XMLAttr>& attrList, const XMLSize_t attrCount, const bool isEmpty,
                    const bool isRoot) override {
    if (++m_depth > kMaxElementDepth) {
      ThrowParseError("elements nested deeper than " + std::to_string(kMaxElementDepth) +
                          " levels, the most a template or FROM map may nest",
                      std::string(), getScanner()->getLocator());
    }
    // For an empty element the base class ends it at once, through endElement below.
    XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
  }

  void endElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                  const XMLCh* const elemPrefix) override {
    XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
    --m_depth;
  }

  void doctypeDecl(const DTDElementDecl& elemDecl, const XMLCh* const publicId, const XMLCh* const systemId,
                   const bool hasIntSubset, const bool hasExtSubset) override {
    if (hasExtSubset && systemId != nullptr) m_dtdSystemId = gadroTranscode(systemId);
    XercesDOMParser::doctypeDecl(elemDecl, publicId, systemId, hasIntSubset, hasExtSubset);
  }

  InputSource* resolveEntity(XMLResourceIdentifier* resource) override {
    const std::string systemId = gadroTranscode(resource->getSystemId());
    const auto type = resource->getResourceIdentifierType();
    if (type == XMLResourceIdentifier::ExternalEntity && !m_dtdSystemId.empty() && systemId == m_dtdSystemId) {
      // One blank rather than nothing: Xerces loses the subset's entity record for an empty reader.
      static const XMLByte kBlank[] = {' '};
      return new MemBufInputSource(kBlank, sizeof kBlank, resource->getSystemId(), false);
    }
    if (type == XMLResourceIdentifier::SchemaGrammar && !m_schemaLocation.empty() && systemId == m_schemaLocation) {
      return nullptr;
    }
    // The message names the refused entity, so the author sees which reference to remove.
    ThrowXML1(RuntimeException, XMLExcepts::Gen_CouldNotOpenExtEntity, resource->getSystemId());
  }

 private:
  std::string m_schemaLocation;
  std::string m_dtdSystemId;
  int m_depth = 0;
};

std::string gadroTranscode(const XMLCh* text) {
  if (text == nullptr) return std::string();
  TranscodedText<char> narrow(XMLString::transcode(text));
  return narrow.m_text != nullptr ? std::string(narrow.m_text) : std::string();
}

gadroDOMDoc::gadroDOMDoc(const std::string& fileName, bool doNamespaces, AbstractDOMParser::ValSchemes validationScheme,
                         const std::string& schemaLocation, ErrorHandler* errorHandler)
    : m_parser(nullptr), m_errorHandler(nullptr), m_document(nullptr), m_ownsErrorHandler(false) {
  gadroInitialiseXmlPlatform();
  RefuseIrregularFile(fileName);
  try {
    m_parser = new ClosedParser(schemaLocation);
    m_parser->setValidationScheme(validationScheme);
    m_parser->setDoNamespaces(doNamespaces);
    if (!schemaLocation.empty()) {
      m_parser->setDoNamespaces(true);
      m_parser->setDoSchema(true);
      m_parser->setValidationSchemaFullChecking(true);
      TranscodedText<XMLCh> location(XMLString::transcode(schemaLocation.c_str()));
      m_parser->setExternalNoNamespaceSchemaLocation(location.m_text);
    }
    m_security.reset(new SecurityManager());
    m_security->setEntityExpansionLimit(kEntityExpansionLimit);
    m_parser->setSecurityManager(m_security.get());
    m_parser->setLoadExternalDTD(false);
    // Internal entities become plain text, which the node writer knows how to write.
    m_parser->setCreateEntityReferenceNodes(false);
    if (errorHandler == nullptr) {
      m_errorHandler = new HandlerBase();
      m_ownsErrorHandler = true;
    } else {
      m_errorHandler = errorHandler;
    }
    m_parser->setErrorHandler(m_errorHandler);
    m_parser->parse(fileName.c_str());
    m_document = m_parser->getDocument();
  } catch (...) {
    delete m_parser;
    m_parser = nullptr;
    if (m_ownsErrorHandler) delete m_errorHandler;
    m_errorHandler = nullptr;
    // The parser's own out-of-memory exception is no std::exception: the callers see bad_alloc.
    try {
      throw;
    } catch (const OutOfMemoryException&) {
      throw std::bad_alloc();
    }
  }
  if (!m_ownsErrorHandler) m_errorHandler = nullptr;
}

gadroDOMDoc::~gadroDOMDoc() {
  delete m_parser;
  delete m_errorHandler;
}

std::string gadroDOMDoc::GetAttributeValue(const DOMNode* node, const std::string& name) const {
  if (node == nullptr) return std::string();
  const DOMNamedNodeMap* attributes = node->getAttributes();
  if (attributes == nullptr) return std::string();
  TranscodedText<XMLCh> wideName(XMLString::transcode(name.c_str()));
  const DOMNode* attribute = attributes->getNamedItem(wideName.m_text);
  if (attribute == nullptr) return std::string();
  return gadroTranscode(attribute->getNodeValue());
}

std::string gadroDOMDoc::GetChildAttributeValue(const DOMNode* node, const std::string& childName,
                                                const std::string& name) const {
  if (node == nullptr) return std::string();
  for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    if (NameEquals(child, childName)) return GetAttributeValue(child, name);
  }
  return std::string();
}

std::vector<DOMNode*> gadroDOMDoc::GetNodeList(const std::string& tagName) const {
  std::vector<DOMNode*> nodes;
  if (m_document == nullptr) return nodes;
  TranscodedText<XMLCh> tag(XMLString::transcode(tagName.c_str()));
  const DOMNodeList* list = m_document->getElementsByTagName(tag.m_text);
  // The length walks the whole document and leaves the list's cursor at its end: asked once,
  // the items then follow each other from the start in one more walk.
  const XMLSize_t count = list->getLength();
  nodes.reserve(count);
  for (XMLSize_t i = 0; i < count; ++i) nodes.push_back(list->item(i));
  return nodes;
}

std::vector<std::string> gadroDOMDoc::GetTextList(const std::string& tagName) const {
  std::vector<std::string> texts;
  if (m_document == nullptr) return texts;
  TranscodedText<XMLCh> tag(XMLString::transcode(tagName.c_str()));
  const DOMNodeList* list = m_document->getElementsByTagName(tag.m_text);
  const XMLSize_t count = list->getLength();  // once, as in GetNodeList
  texts.reserve(count);
  for (XMLSize_t i = 0; i < count; ++i) texts.push_back(TrimmedText(list->item(i)->getTextContent()));
  return texts;
}

std::vector<DOMNode*> gadroDOMDoc::GetChildNodeList(const DOMNodeList* list, const std::string& name, int endIndex,
                                                    int startIndex) const {
  std::vector<DOMNode*> nodes;
  if (list == nullptr) return nodes;
  const int end = std::min<int>(endIndex, static_cast<int>(list->getLength()));
  for (int i = std::max(startIndex, 0); i < end; ++i) {
    DOMNode* item = list->item(static_cast<XMLSize_t>(i));
    if (NameEquals(item, name)) nodes.push_back(item);
  }
  return nodes;
}

std::vector<std::string> gadroDOMDoc::GetChildTextList(const DOMNodeList* list, const std::string& name, int endIndex,
                                                       int startIndex) const {
  std::vector<std::string> texts;
  if (list == nullptr) return texts;
  const int end = std::min<int>(endIndex, static_cast<int>(list->getLength()));
  for (int i = std::max(startIndex, 0); i < end; ++i) {
    const DOMNode* item = list->item(static_cast<XMLSize_t>(i));
    if (NameEquals(item, name)) texts.push_back(gadroTranscode(item->getTextContent()));
  }
  return texts;
}

void gadroDOMDoc::SaveDocument(const std::string& fileName) {
  if (m_document == nullptr) return;
  static const XMLCh kLs[] = {chLatin_L, chLatin_S, chNull};
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(kLs);
  if (implementation == nullptr) return;
  DOMLSSerializer* writer =
      static_cast<DOMImplementationLS*>(implementation)->createLSSerializer(XMLPlatformUtils::fgMemoryManager);
  DOMLSOutput* output = static_cast<DOMImplementationLS*>(implementation)->createLSOutput();
  std::unique_ptr<LocalFileFormatTarget> target;
  try {
    target.reset(new LocalFileFormatTarget(fileName.c_str()));
    output->setByteStream(target.get());
    writer->write(m_document, output);
  } catch (...) {
    output->release();
    writer->release();
    throw;
  }
  output->release();
  writer->release();
}

std::unique_ptr<gadroDOMDoc> gadroOpenAlgoTemplate(const std::string& fileName) {
  return gadroOpenAlgoTemplate(fileName, [&fileName] {
    return std::make_unique<gadroDOMDoc>(fileName, true, kGadroValAuto, std::string(), nullptr);
  });
}

std::unique_ptr<gadroDOMDoc> gadroOpenAlgoTemplate(const std::string& fileName,
                                                   const std::function<std::unique_ptr<gadroDOMDoc>()>& parse) {
  try {
    return parse();
  } catch (const SAXParseException& error) {
    if (error.getLineNumber() == 0) {
      gadroPrintError("cannot parse the algorithm template \"%s\": %s\n", fileName.c_str(),
                gadroTranscode(error.getMessage()).c_str());
      throw;
    }
    gadroPrintError("cannot parse the algorithm template \"%s\" at line %llu, column %llu: %s\n",
              fileName.c_str(), static_cast<unsigned long long>(error.getLineNumber()),
              static_cast<unsigned long long>(error.getColumnNumber()), gadroTranscode(error.getMessage()).c_str());
    throw;
  } catch (const XMLException& error) {
    // The parser refuses some documents (an XML version it does not know) before it has a line.
    gadroPrintError("cannot parse the algorithm template \"%s\": %s\n", fileName.c_str(),
              gadroTranscode(error.getMessage()).c_str());
    throw;
  } catch (const DOMException& error) {
    gadroPrintError("cannot parse the algorithm template \"%s\": %s\n", fileName.c_str(),
              gadroTranscode(error.getMessage()).c_str());
    throw;
  }
}
