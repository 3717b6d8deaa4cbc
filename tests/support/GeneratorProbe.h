#pragma once
// The tests', fuzz harnesses' and benchmarks' one way into GadroGenerator's private members (the
// class names this struct its friend). Each accessor reaches one member and does nothing else; what
// a test builds from them lives with that test. An accessor is named after its member: the field
// without "m_", the function without a "gadro" prefix, in lower camel case; the flags m_encryptFrom
// and m_encryptCore end in "Flag", as encryptFrom is also a function.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GadroGenerator.h"
#include "chain/ChainStore.h"
#include "template/NodeConditions.h"

struct GadroGeneratorProbe {
  explicit GadroGeneratorProbe(GadroGenerator& generator) : g(generator) {}

  // ---- fields ----------------------------------------------------------------------------------
  gadroTemplateState& templates() { return g.m_templates; }
  gadroOutputState& output() { return g.m_output; }
  gadroSecurityState& security() { return g.m_security; }
  gadroArrayState& array() { return g.m_array; }
  gadroFromState& from() { return g.m_from; }
  gadroNvmState& nvm() { return g.m_nvm; }
  // The profile a generation reads at its start; a test of one stage reads or builds its own.
  gadroDeviceProfile& profile() { return g.m_profile; }
  ParameterMap*& parameters() { return g.m_parameters; }
  GadroParameterData& parameterData() { return g.m_parameterData; }
  gadroChainState& chain() { return g.m_chain; }

  // ---- STAPL assembly ----------------------------------------------------------------------------------
  gadroStaplWriter sectionWriter(gadroDOMDoc& document) { return g.gadroSectionWriter(document); }

  GadroGenerator& g;
};
