// Entry into and exit from programming mode, erase and the security section.
#include "svf/SvfInputs.h"
#include "svf/SvfSteps.h"

void svfEnable(svfTextOut& out, const svfInputs& in, bool programKey) {
  out.Line("ENDIR IRPAUSE;");
  out.Line("ENDDR DRPAUSE;");
  out.Line("!Set TCK to 4MHz");
  out.Line("FREQUENCY 4E6 HZ;");
  out.Line("STATE RESET;");

  out.OpenSection("! ZLV_TE_TAG idcode");
  out.Line("!Check IDCODE");
  svfInstruction(out, kSvfIdcode);
  out.Put("SDR 32 TDI (00000000) TDO (");
  out.Put(in.idcode);
  if (in.skipVerify) {
    out.Line(");");
  } else {
    out.Put(") MASK (");
    out.Put(in.idmask);
    out.Line(");");
  }
  out.CloseSection();

  out.OpenSection("! ZLV_TE_TAG enable");
  out.Line("!Enter Programming Mode");
  svfInstruction(out, kSvfEnable);
  out.Line("SDR 18 TDI (00000);");
  svfRunWait(out, "1E-3");
  svfInstruction(out, kSvfEnable, " TDO (01) MASK (23)");
  out.Line("SDR 18 TDI (00000) TDO (30000) MASK (10000);");
  out.End();

  if (in.passKey != nullptr && !programKey) {
    svfMatchUkey(out, in);
  } else if (in.designKeyCheckOnEnable || in.encryptCore || in.encryptFrom) {
    svfMatchDmk(out, in);
  }
  out.CloseSection();
}

void svfDisable(svfTextOut& out) {
  out.OpenSection("! ZLV_TE_TAG disable");
  out.Line("!Exit programming mode");
  svfInstruction(out, kSvfDisable);
  svfRunWait(out, "1E-3");
  out.Line("STATE RESET;");
  out.CloseSection();
}

void svfErase(svfTextOut& out, const svfInputs& in) {
  uint32_t eraseWord = 0x4000;
  if (in.passKey != nullptr) eraseWord |= 0x000E;
  if (in.dataParameter) eraseWord |= 0x0001;
  if (in.fromAddressMask) {
    const std::string& mask = *in.fromAddressMask;
    for (std::size_t j = 1; j <= 8 && j < mask.size(); ++j) {
      if (mask[j] == '1') eraseWord |= 1u << (23 - j);
    }
  }
  out.OpenSection("! ZLV_TE_TAG erase");
  out.Line("!Erase");
  svfInstruction(out, kSvfErase);
  out.Put("SDR 23 TDI (");
  out.Hex(eraseWord, 6);
  out.Line(");");
  svfRunPoll(out, in.earlySiliconDie ? "110" : "25");
  out.CloseSection();
}

void svfProgramSec(svfTextOut& out, const svfInputs& in) {
  out.OpenSection("! ZLV_TE_TAG program_sec");
  if (in.passKey != nullptr) {
    svfWriteUkey(out, in);
    svfMatchUkey(out, in);
    svfWriteDmk(out, in);
    if (!in.skipVerify) svfMatchDmk(out, in);
    svfWriteUlock(out, in);
  }
  out.CloseSection();
}
