// Pass key (UKEY), design key (DMK), user lock (ULOCK) and user row (UROW).
#include "GadroGenerator.h"
#include "device/gadroConfig.h"
#include "frame/gadroHexDigit.h"
#include "svf/SvfText.h"

namespace {
// The 128-bit statement of the pass key, byte 0 leftmost.
void svfPassKeyStatement(svfTextOut& out, const unsigned char* passKey) {
  out.Put("SDR 128 TDI (");
  for (std::size_t i = 0; i < kGadroKeyBytes; ++i) out.Hex(passKey[i], 2);
  out.Line(");");
}
}  // namespace

void GadroGenerator::svf_write_ukey() {
  if (!m_passKey) return;
  svfTextOut out(m_svfText, m_progFile);
  out.Line("SIR 8 TDI (8B);");
  svfPassKeyStatement(out, m_passKey.get());
  out.Line("RUNTEST IDLE 3 TCK;");
  svf_wait_noop("4E-3");
}

void GadroGenerator::svf_match_ukey() {
  if (!m_passKey) return;
  svfTextOut out(m_svfText, m_progFile);
  out.Line("!UKEY Match");
  out.Line("SIR 8 TDI (92);");
  svfPassKeyStatement(out, m_passKey.get());
  out.Line("RUNTEST IDLE 3 TCK;");
  out.Line("RUNTEST IDLE 1E-3 SEC;");
  if (!gadroDefEquals("DIE", "KQ3T3F8")) {
    out.Line("SDR 128 TDI (00000000000000000000000000000000)");
    out.Line("        TDO (00000000000000000000000000000001)");
    out.Line("        MASK (00000000000000000000000000000003);");
  }
}

void GadroGenerator::svf_write_dmk() {
  // A single-key device derives its key itself; the derived key never goes into a file.
  if (m_aesKeys.empty() || IsSingleKeyDevice()) return;
  const gadroBitBuffer& key = m_aesKeys.front();
  svfTextOut out(m_svfText, m_progFile);
  out.Line("SIR 8 TDI (91);");
  out.Put("SDR 128 TDI (");
  // Byte 15 first; a key buffer shorter than 16 bytes reads 0 for the bytes it lacks.
  for (std::size_t i = kGadroKeyBytes; i-- > 0;) out.Hex(i < key.size() ? key[i] : 0u, 2);
  out.Line(");");
  out.Line("RUNTEST IDLE 3 TCK;");
  svf_wait_noop("4E-3");
}

void GadroGenerator::svf_match_dmk() {
  if (svfFindParameter(m_parameters, "KDATA") == nullptr) return;
  const std::string kdata = GetStrParameterVal("KDATA", "");
  svf_initAes();
  svfTextOut out(m_svfText, m_progFile);
  out.Line("!Verify DMK");
  out.Line("SIR 8 TDI (0A);");
  out.Put("SDR 128 TDI (");
  out.Put(kdata);
  out.Line(");");
  out.Line("RUNTEST IDLE 3 TCK;");
  out.Line("RUNTEST IDLE 1E-3 SEC;");
  out.Line("SDR 128 TDI (00000000000000000000000000000000)");
  out.Line("         TDO (80000000000000000000000000000000)");
  out.Line("         MASK (80000000000000000000000000000000);");
}

void GadroGenerator::svf_write_ulock() {
  const std::string ulock = GetStrParameterVal("ULOCK", "");
  const std::string usercode = GetStrParameterVal("usercode", "0");
  uint64_t value = 0;
  for (char c : usercode) value = value * 16 + gadroHexDigitValue(c);
  for (std::size_t i = 1; i < ulock.size(); ++i) value = value * 2 + (ulock[i] == '1' ? 1 : 0);

  const bool korvas = gadroDefEquals("FAM_MKT", "KORVAS");
  svfTextOut out(m_svfText, m_progFile);
  out.Line("!Program ULOCK");
  out.Line("SIR 8 TDI (A3);");
  out.Put(korvas ? "SDR 56 TDI (" : "SDR 44 TDI (");
  out.Hex(value, korvas ? 14 : 11);
  out.Line(");");
  out.Line("RUNTEST IDLE 3 TCK;");
  svf_wait_noop("4E-3");
}

void GadroGenerator::svf_programURow() {
  svfTextOut out(m_svfText, m_progFile);
  out.OpenSection("! ZLV_TE_TAG program_urow");
  out.Line("!FROM Disturb");
  for (int page = 0; page < 8; ++page) {
    svfFromPageAddress(out, page);
    out.Line("SIR 8 TDI (9B);");
    out.Line("SDR 128 TDI (FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF);");
    out.Line("RUNTEST IDLE 3 TCK;");
    svf_wait_noop("4E-3");
  }
  const std::string checksum = GetStrParameterVal("hexChecksum", "ffff");
  const std::string name = GetStrParameterVal("ch7DesignName", "fffffffffffffffff");
  out.Line("!Program UROW");
  out.Line("SIR 8 TDI (A7);");
  out.Put("SDR 128 TDI (");
  out.Put(checksum);
  out.Put("FF");
  out.Put(name);
  out.Line("FFFFFFF3);");
  out.Line("RUNTEST IDLE 3 TCK;");
  svf_wait_noop("4E-3");
  out.Line("!Verify UROW");
  out.Line("SIR 8 TDI (A8);");
  out.Line("RUNTEST IDLE 3 TCK;");
  out.Line("RUNTEST IDLE 1E-3 SEC;");
  out.Line("SDR 128 TDI (00000000000000000000000000000000)");
  out.Put("        TDO (");
  out.Put(checksum);
  out.Put("FF");
  out.Put(name);
  out.Line("FFFFFFF3)");
  out.Line("        MASK (FFFFFFFFFFFFFFFFFFFFFFFFFE01FFC0);");
  out.End();
  out.CloseSection();
}
