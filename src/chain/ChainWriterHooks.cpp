// Chain mode: the node writer's hooks, served by the chain writer's branches (ChainWriter.cpp).
#include <memory>

#include "GadroGenerator.h"

class cbeNodeWriterHooks final : public gadroNodeWriterHooks {
 public:
  explicit cbeNodeWriterHooks(GadroGenerator& generator) : m_generator(generator) {}

  bool WriteSections(gadroNodeWriter& writer, gadroDOMDoc& document, std::vector<xercesc::DOMNode*>& nodes,
                     bool smaFlag) override {
    return m_generator.gadroCbeRecWriteStaplAlgo(writer, document, nodes, smaFlag);
  }
  bool WriteLoop(gadroNodeWriter& writer, xercesc::DOMNode* node, gadroDOMDoc& document, const std::string& type,
                 bool smaFlag, int deviceIndex, bool& written) override {
    return m_generator.gadroCbeWriteLoop(writer, node, document, type, smaFlag, deviceIndex, written);
  }
  bool WriteOption(xercesc::DOMNode* node, gadroDOMDoc& document, int iteration, int deviceIndex,
                   bool& skip) override {
    return m_generator.gadroCbeWriteOption(node, document, iteration, deviceIndex, skip);
  }
  void TagSuffix(const std::string& tag, std::string& out, bool& repeat, int iteration, int& count,
                 int deviceIndex) override {
    m_generator.gadroCbeTagString(tag, out, repeat, iteration, count, deviceIndex);
  }
  // The single-device module list is never filled in a chain: every chain device counts instead.
  bool AnyNvmInForm(bool encrypted) override { return m_generator.m_chain.AnyNvmInForm(encrypted); }

 private:
  GadroGenerator& m_generator;
};

void GadroGenerator::SetCbeUse(bool cbeUse) {
  m_chain.m_writerHooks = cbeUse ? std::make_unique<cbeNodeWriterHooks>(*this) : nullptr;
}
