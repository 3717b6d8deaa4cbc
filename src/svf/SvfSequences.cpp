// Entry into and exit from programming mode, the wait-and-poll step, erase and the security section.
#include "GadroGenerator.h"
#include "device/gadroConfig.h"
#include "svf/SvfText.h"

void GadroGenerator::svf_enable(bool programKey) {
  const std::string idcode = GetStrParameterVal("IDCODE", "00000000");
  const std::string idmask = GetStrParameterVal("IDMASK", "00000000");
  svfTextOut out(m_svfText, m_progFile);
  out.Line("ENDIR IRPAUSE;");
  out.Line("ENDDR DRPAUSE;");
  out.Line("!Set TCK to 4MHz");
  out.Line("FREQUENCY 4E6 HZ;");
  out.Line("STATE RESET;");

  out.OpenSection("! ZLV_TE_TAG idcode");
  out.Line("!Check IDCODE");
  out.Line("SIR 8 TDI (0F);");
  out.Put("SDR 32 TDI (00000000) TDO (");
  out.Put(idcode);
  if (SkipVerify()) {
    out.Line(");");
  } else {
    out.Put(") MASK (");
    out.Put(idmask);
    out.Line(");");
  }
  out.CloseSection();

  out.OpenSection("! ZLV_TE_TAG enable");
  out.Line("!Enter Programming Mode");
  out.Line("SIR 8 TDI (80);");
  out.Line("SDR 18 TDI (00000);");
  out.Line("RUNTEST IDLE 3 TCK;");
  out.Line("RUNTEST IDLE 1E-3 SEC;");
  out.Line("SIR 8 TDI (80) TDO (01) MASK (23);");
  out.Line("SDR 18 TDI (00000) TDO (30000) MASK (10000);");
  out.End();

  if (m_passKey && !programKey) {
    svf_match_ukey();
  } else if ((DefIsOptSupported("HIGH_SECURITY_FLOW") == 0 && DefIsOptSupported("CORE_INSTANTIATION") != 0) ||
             m_encryptCore || m_encryptFrom) {
    svf_match_dmk();
  }
  out.CloseSection();
}

void GadroGenerator::svf_disable() {
  svfTextOut out(m_svfText, m_progFile);
  out.OpenSection("! ZLV_TE_TAG disable");
  out.Line("!Exit programming mode");
  out.Line("SIR 8 TDI (81);");
  out.Line("RUNTEST IDLE 3 TCK;");
  out.Line("RUNTEST IDLE 1E-3 SEC;");
  out.Line("STATE RESET;");
  out.CloseSection();
}

void svfWaitNoop(svfTextOut& out, std::string_view seconds) {
  out.Line("SIR 8 TDI (84);");
  out.Line("!ZELVO : Poll until this SDR passes");
  out.Put("RUNTEST IDLE ");
  out.Put(seconds);
  out.Line(" SEC;");
  out.Line("SDR 5 TDI (00) TDO (00) MASK (0B);");
}

void svfResetAddress(svfTextOut& out) {
  out.Line("!Reset Address");
  out.Line("SIR 8 TDI (87);");
  out.Line("SDR 2 TDI (2);");
  out.Line("RUNTEST IDLE 3 TCK;");
}

void svfInitAes(svfTextOut& out) {
  out.Line("! init AES");
  out.Line("SIR 8 TDI (DD);");
  out.Line("SDR 128 TDI (00000000000000000000000000000000);");
  out.Line("RUNTEST IDLE 3 TCK;");
  out.Line("RUNTEST IDLE 1E-3 SEC;");
}

void GadroGenerator::svf_wait_noop(const std::string& seconds) {
  svfTextOut out(m_svfText, m_progFile);
  svfWaitNoop(out, seconds);
}

void GadroGenerator::svf_resetAddress() {
  svfTextOut out(m_svfText, m_progFile);
  svfResetAddress(out);
}

void GadroGenerator::svf_initAes() {
  svfTextOut out(m_svfText, m_progFile);
  svfInitAes(out);
}

void GadroGenerator::svf_erase() {
  uint32_t eraseWord = 0x4000;
  if (m_passKey) eraseWord |= 0x000E;
  if (svfFindParameter(m_parameters, "Data") != nullptr) eraseWord |= 0x0001;
  if (svfFindParameter(m_parameters, "FromAddressMask") != nullptr) {
    const std::string mask = GetStrParameterVal("FromAddressMask", "");
    for (std::size_t j = 1; j <= 8 && j < mask.size(); ++j) {
      if (mask[j] == '1') eraseWord |= 1u << (23 - j);
    }
  }
  svfTextOut out(m_svfText, m_progFile);
  out.OpenSection("! ZLV_TE_TAG erase");
  out.Line("!Erase");
  out.Line("SIR 8 TDI (85);");
  out.Put("SDR 23 TDI (");
  out.Hex(eraseWord, 6);
  out.Line(");");
  out.Line("RUNTEST IDLE 3 TCK;");
  svfWaitNoop(out, gadroDefEquals("DIE", "KQ3T3F8") ? "110" : "25");
  out.CloseSection();
}

void GadroGenerator::svf_programSec() {
  svfTextOut out(m_svfText, m_progFile);
  out.OpenSection("! ZLV_TE_TAG program_sec");
  if (m_passKey) {
    svf_write_ukey();
    svf_match_ukey();
    svf_write_dmk();
    if (!SkipVerify()) svf_match_dmk();
    svf_write_ulock();
  }
  out.CloseSection();
}
