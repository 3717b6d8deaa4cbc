#pragma once
// Access to the generator's internals for the array data and boundary-scan tests.
#include <list>
#include <string>

#include "GadroGenerator.h"

struct GadroGeneratorProbe {
  static void SetStore(GadroGenerator& g, ParameterMap* store) { g.m_parameters = store; }
  static GadroErrorCode::GadroError_t EncodeArrayData(GadroGenerator& g, const std::string& file) {
    return g.gadroEncodeArrayData(file);
  }
  static bool GetBSR(GadroGenerator& g, int startOffset, int endRemain, const std::list<int>& positions) {
    return g.GetBSR(startOffset, endRemain, positions);
  }
  static void SetEncryptCore(GadroGenerator& g, bool encrypt) { g.m_encryptCore = encrypt; }
  static gadroBitBuffer& ArrayData(GadroGenerator& g) { return g.m_arrayData; }
  static gadroBitBuffer& LockPattern(GadroGenerator& g) { return g.m_rlockPattern; }
  static gadroBitBuffer& Bsr(GadroGenerator& g) { return g.m_bsrPattern; }
  static gadroBitBuffer& BsrO0(GadroGenerator& g) { return g.m_bsrPatternO0; }
  static gadroBitBuffer& BsrO1(GadroGenerator& g) { return g.m_bsrPatternO1; }
  static gadroBitBuffer& BsrOt(GadroGenerator& g) { return g.m_bsrPatternOt; }
};
