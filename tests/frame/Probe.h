#pragma once
// Test access to the generator's internals for the frame tests.
#include "GadroGenerator.h"

struct GadroGeneratorProbe {
  explicit GadroGeneratorProbe(GadroGenerator& generator) : g(generator) {}

  static void KeyTextToBytes(const std::string& text, unsigned char out[16]) {
    GadroGenerator::KeyTextToBytes(text, out);
  }
  bool SetParameter(const std::string& name, ParameterMap* store, const std::string& text) {
    return g.SetParameter(name, store, text);
  }
  bool SetBufferParameter(bool compressed, ParameterMap* store, const std::string& name, gadroBitBuffer* buffer) {
    return g.SetBufferParameter(compressed, store, name, buffer);
  }
  void str2Buff(gadroBitBuffer& buffer, const std::string& text) { g.str2Buff(buffer, text); }
  bool SkipDevice(const std::string& die, const std::string& list) const { return g.gadroSkipDevice(die, list); }

  ParameterMap* parameters() { return g.m_parameters; }
  std::size_t storeCount() const { return g.m_cbeParameterMaps.size(); }
  const unsigned char* aesKey() const { return g.m_aesKey.get(); }
  const unsigned char* passKey() const { return g.m_passKey.get(); }
  const std::list<gadroBitBuffer>& aesKeys() const { return g.m_aesKeys; }
  bool encryptFrom() const { return g.m_encryptFrom; }
  bool encryptCore() const { return g.m_encryptCore; }
  const std::string& staplStandard() const { return g.m_staplStandard; }
  const std::string& algoTemplateFile() const { return g.m_algoTemplateFile; }
  const std::map<std::string, std::string>& algoTemplates() const { return g.m_algoTemplates; }
  std::size_t nvmModuleCount() const { return g.m_nvmModules.size(); }
  const std::list<gadroBitBuffer>& fromPages() const { return g.m_fromPages; }
  uint32_t arrayBits() const { return g.m_arrayData.GetBitCount(); }

  GadroGenerator& g;
};
