// Programming and verification of the FROM pages, plain or encrypted.
#include "data/FromGeometry.h"
#include "svf/SvfInputs.h"
#include "svf/SvfSteps.h"

namespace {
// A byte of the FROM data; bytes outside the entry read as 0 so that an entry shorter than the
// mask promises never reads past its end.
unsigned svfFromByte(const gadroBitBuffer& data, long index) {
  return index >= 0 && static_cast<std::size_t>(index) < data.size() ? data[static_cast<std::size_t>(index)] : 0u;
}

// "SDR 128 TDI (" and the 16 bytes from last downwards, byte last leftmost; end closes the statement.
void svfPutBytesDown(svfTextOut& out, const gadroBitBuffer& data, long last, std::string_view end) {
  out.Put("SDR 128 TDI (");
  for (long i = 0; i < 16; ++i) out.Hex(svfFromByte(data, last - i), 2);
  out.Line(end);
}

// The end of a page's shifts: the idle clocks and the program step; verifying, the wait and the
// instruction again, whose status shift the caller writes.
void svfFromPageEnd(svfTextOut& out, svfOpcode instruction, bool verify) {
  svfIdleTck(out);
  if (!verify) {
    out.Line("!Program");
    svfWaitNoop(out, "4E-3");
    return;
  }
  svfWaitNoop(out, "1E-3");
  svfInstruction(out, instruction);
}

// One plain page: its address, then its 16 bytes from last downwards, programmed or verified.
void svfPlainFromPage(svfTextOut& out, const gadroBitBuffer& data, long last, int page, bool verify) {
  svfFromPageAddress(out, page);
  const svfOpcode instruction = verify ? kSvfFromVerify : kSvfFromProgram;
  svfInstruction(out, instruction);
  svfPutBytesDown(out, data, last, ");");
  svfFromPageEnd(out, instruction, verify);
  if (!verify) return;
  svfPutBytesDown(out, data, last, ")");
  out.Line("        TDO (00000000000000000000000000000003)");
  out.Line("        MASK (00000000000000000000000000000003);");
}

// One encrypted page: the AES start and its two 16-byte blocks from first on, programmed or verified.
void svfEncFromPage(svfTextOut& out, const gadroBitBuffer& data, long first, bool verify) {
  svfInitAes(out);
  svfInstruction(out, kSvfFromEncLoad);
  svfPutBytesDown(out, data, first + 15, ");");
  svfRunWait(out, verify ? "1E-3" : "1E-4");
  const svfOpcode instruction = verify ? kSvfFromEncVerify : kSvfFromEncProgram;
  svfInstruction(out, instruction);
  svfPutBytesDown(out, data, first + 31, ");");
  svfFromPageEnd(out, instruction, verify);
  if (!verify) return;
  out.Line("SDR 128 TDI (00000000000000000000000000000000)");
  out.Line("        TDO (00000000000000000000000000000003)");
  out.Line("        MASK (00000000000000000000000000000007);");
}

// What tells the four FROM sections apart.
struct svfFromForm {
  const char* tag;
  bool encrypted;
  bool verify;
};

constexpr svfFromForm kPlainProgramFrom{"! ZLV_TE_TAG program_from", false, false};
constexpr svfFromForm kEncProgramFrom{"! ZLV_TE_TAG enc_program_from", true, false};
constexpr svfFromForm kPlainVerifyFrom{"! ZLV_TE_TAG verify_from", false, true};
constexpr svfFromForm kEncVerifyFrom{"! ZLV_TE_TAG enc_verify_from", true, true};

// A FROM section. Plain pages lie in the image from its end downwards, encrypted pages (two blocks
// each) from its start upwards; both are visited in ascending page order.
void svfFromSection(svfTextOut& out, const svfFromForm& form, const svfInputs& in) {
  out.OpenSection(form.tag);
  if (in.fromAddressMask && in.fromImage != nullptr) {
    if (form.verify) out.Line("ENDIR IRPAUSE;");
    const gadroBitBuffer& data = *in.fromImage;
    long plainLast = static_cast<long>(data.size()) - 1;
    long encFirst = 0;
    for (int page = 0; page < gadroFrom::kPages; ++page) {
      if (!gadroFromPageSelected(*in.fromAddressMask, page)) continue;
      if (form.encrypted) {
        svfEncFromPage(out, data, encFirst, form.verify);
        encFirst += 32;
      } else {
        svfPlainFromPage(out, data, plainLast, page, form.verify);
        plainLast -= 16;
      }
    }
  }
  out.CloseSection();
}
}  // namespace

void svfProgramFrom(svfTextOut& out, const svfInputs& in) {
  svfFromSection(out, in.encryptFrom ? kEncProgramFrom : kPlainProgramFrom, in);
}

void svfVerifyFrom(svfTextOut& out, const svfInputs& in) {
  if (!in.encryptFrom) {
    svfFromSection(out, kPlainVerifyFrom, in);
  } else if (!in.noEncryptedFromVerify) {
    svfFromSection(out, kEncVerifyFrom, in);
  }
}
