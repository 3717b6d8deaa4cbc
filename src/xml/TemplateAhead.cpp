#include "xml/TemplateAhead.h"

#include <utility>

#include "frame/gadroThreads.h"

gadroTemplateAhead::gadroTemplateAhead(std::string fileName) : m_fileName(std::move(fileName)) {
  // Here, while the generation holds little memory: the platform's set-up ends the process when it
  // runs out (it has no exception to throw), which a parse in the middle of the generation would.
  gadroInitialiseXmlPlatform();
  m_thread = gadroStartThread([this] {
    try {
      m_document = std::make_unique<gadroDOMDoc>(m_fileName, true, kGadroValAuto, std::string(), nullptr);
    } catch (...) {
      m_thrown = std::current_exception();
    }
  });
}

gadroTemplateAhead::~gadroTemplateAhead() {
  if (m_thread.joinable()) m_thread.join();
}

std::unique_ptr<gadroDOMDoc> gadroTemplateAhead::Take() {
  if (!m_thread.joinable()) return gadroOpenAlgoTemplate(m_fileName);  // never started, or taken before
  m_thread.join();
  return gadroOpenAlgoTemplate(m_fileName, [this] {
    if (m_thrown) std::rethrow_exception(std::exchange(m_thrown, nullptr));
    return std::move(m_document);
  });
}
