#pragma once
// The algorithm template of a generation parsed on a helper thread while the generation reads its
// core and NVM data. What the parse gives comes out where the document is taken, as if it were
// parsed there: the document, or the parser's refusal printed and thrown.
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "xml/gadroDOMDoc.h"

class gadroTemplateAhead {
 public:
  // Starts parsing fileName on a helper thread; with no room for one, or none to be had, Take
  // parses it.
  explicit gadroTemplateAhead(std::string fileName);
  // Waits for a parse not taken (the generation failed before): nothing of it is printed.
  ~gadroTemplateAhead();
  gadroTemplateAhead(const gadroTemplateAhead&) = delete;
  gadroTemplateAhead& operator=(const gadroTemplateAhead&) = delete;

  const std::string& FileName() const { return m_fileName; }
  // The document as gadroOpenAlgoTemplate gives it, once: the refusal is printed and its exception
  // thrown here, out of memory included.
  std::unique_ptr<gadroDOMDoc> Take();

 private:
  const std::string m_fileName;
  std::unique_ptr<gadroDOMDoc> m_document;
  std::exception_ptr m_thrown;
  std::thread m_thread;
};
