// Programming of the NVM modules, plain or encrypted, and the one section that verifies them all.
#include "svf/SvfInputs.h"
#include "svf/SvfSteps.h"

namespace {
// The 35-bit address register: the 22-bit partition address in bits 13 to 34, bit 12 set.
void svfPutNvmAddress(svfTextOut& out, uint32_t address) {
  out.Put("SDR 35 TDI (");
  out.Hex(2 * static_cast<uint64_t>(address) + 1, 6);
  out.Put("000)");
}

// The 5-bit page program register: the protection code in bits 2 to 4.
void svfPutNvmProtect(svfTextOut& out, uint32_t protect) {
  out.Put("SDR 5 TDI (");
  out.Hex(4 * static_cast<uint64_t>(protect), 2);
  out.Put(")");
}

// The wait after each NVM word or block shifted or programmed.
constexpr std::string_view kNvmWordWait = "10000E-6";

// A read started without comparing: the read instruction and an empty register.
void svfNvmReadStart(svfTextOut& out) {
  svfInstruction(out, kSvfNvmRead);
  out.Line("SDR 35 TDI (000000000);");
}

// The address step of a partition: the address shifted, then read back with its status checked.
void svfNvmAddressStep(svfTextOut& out, uint32_t address) {
  out.Line("! ZLV_TE_TAG shift address");
  svfInstruction(out, kSvfNvmAddress);
  svfPutNvmAddress(out, address);
  out.Line(";");
  svfRunWait(out, "20E-6");
  svfPutNvmAddress(out, address);
  out.Line(" TDO (000000000) MASK (700000000);");
  svfWaitNoop(out, "10E-3");
}

// The statement shifting the 128 bits at the cursor, the word at cursor + 96 first; the cursor
// moves past them.
void svfStreamBlockStatement(svfTextOut& out, const gadroBitBuffer& stream, unsigned& cursor) {
  out.Put("SDR 128 TDI (");
  for (unsigned word = 4; word-- > 0;) out.Hex(stream.ReadBits(cursor + 32 * word + 31, cursor + 32 * word), 8);
  out.Line(");");
  cursor += 128;
}

// The secured-device flag chooses the form, unless the module holds data in one form only: a
// secured device may carry plain modules, and a single-key device encrypted ones without being
// secured. Shifting the other form would program zeros from streams the module does not have.
bool svfNvmEncrypted(const nvmModuleData& module, bool securedDevice) {
  const bool plain = module.m_dataStream.GetBitCount() > 0;
  const bool encrypted = module.m_encDataStream.GetBitCount() > 0;
  return plain == encrypted ? securedDevice : encrypted;
}

void svfPlainProgramNvm(svfTextOut& out, const nvmModuleData& module, std::size_t moduleIndex) {
  out.OpenSection("! ZLV_TE_TAG program_nvm_" + std::to_string(moduleIndex));
  unsigned addrCursor = 0, sizeCursor = 0, protectCursor = 0, dataCursor = 0;
  for (int partition = 0; partition < module.m_numPartitions; ++partition) {
    const uint32_t address = module.m_addrStream.ReadBits(addrCursor + 21, addrCursor);
    svfNvmAddressStep(out, address);

    const uint32_t words = module.m_parSizeStream.ReadBits(sizeCursor + 31, sizeCursor);
    for (uint64_t w = 1; w <= words; ++w) {
      const uint32_t word = module.m_dataStream.ReadBits(dataCursor + 31, dataCursor);
      dataCursor += 32;
      out.Line("! ZLV_TE_TAG shift data");
      svfInstruction(out, kSvfNvmData);
      out.Put("SDR 32 TDI (");
      out.Hex(word, 8);
      out.Line(");");
      svfIdleTck(out);
      if (w % 32 == 0) {
        const uint32_t protect = module.m_protectStream.ReadBits(protectCursor + 2, protectCursor);
        out.Line("! ZLV_TE_TAG program data");
        svfInstruction(out, kSvfNvmProgram);
        svfPutNvmProtect(out, protect);
        out.Line(";");
        svfRunWait(out, kNvmWordWait);
        svfPutNvmProtect(out, protect);
        out.Line(" TDO (00) MASK (1C);");
        svfWaitNoop(out, "10E-3");
      }
    }
    addrCursor += 22;
    sizeCursor += 32;
    protectCursor += 3;
  }
  out.CloseSection();
}

void svfEncProgramNvm(svfTextOut& out, const nvmModuleData& module, std::size_t moduleIndex) {
  out.OpenSection("! ZLV_TE_TAG program_nvm_enc_" + std::to_string(moduleIndex));
  unsigned sizeCursor = 0, dataCursor = 0, protectCursor = 0;
  for (int partition = 0; partition < module.m_numPartitions; ++partition) {
    const uint32_t pages = module.m_parSizeStream.ReadBits(sizeCursor + 31, sizeCursor) / 32;
    // The decryption engine's start, with the short waits of the NVM.
    svfInstruction(out, kSvfInitAes);
    out.Line("RUNTEST IDLE 10E-6 SEC;");
    svfZeroBlock(out);
    svfRunWait(out, "12E-6");
    for (uint32_t page = 0; page < pages; ++page) {
      for (int block = 0; block < 16; ++block) {
        out.Line("! ZLV_TE_TAG shift encrypted data");
        svfInstruction(out, kSvfNvmEncData);
        svfStreamBlockStatement(out, module.m_encDataStream, dataCursor);
        svfRunWait(out, kNvmWordWait);
      }
      out.Line("! ZLV_TE_TAG program encrypted data");
      svfInstruction(out, kSvfNvmEncProgram);
      svfStreamBlockStatement(out, module.m_encProtectStream, protectCursor);
      svfRunWait(out, kNvmWordWait);
      svfWaitNoop(out, "10E-3");
    }
    sizeCursor += 32;
  }
  out.CloseSection();
}

}  // namespace

void svfProgramNvm(svfTextOut& out, const svfInputs& in) {
  if (in.nvmModules == nullptr) return;
  for (std::size_t i = 0; i < in.nvmModules->size(); ++i) {
    const nvmModuleData& module = (*in.nvmModules)[i];
    if (module.m_numPartitions <= 0) continue;
    if (svfNvmEncrypted(module, in.securedDevice)) {
      svfEncProgramNvm(out, module, i);
    } else {
      svfPlainProgramNvm(out, module, i);
    }
  }
}

void svfVerifyNvm(svfTextOut& out, const svfInputs& in) {
  out.OpenSection("! ZLV_TE_TAG verify_nvm");
  for (std::size_t i = 0; in.nvmModules != nullptr && i < in.nvmModules->size(); ++i) {
    const nvmModuleData& module = (*in.nvmModules)[i];
    // Encrypted data cannot be read back for comparison; such a module has no plain stream.
    if (svfNvmEncrypted(module, in.securedDevice)) continue;
    unsigned addrCursor = 0, sizeCursor = 0, dataCursor = 0;
    for (int partition = 0; partition < module.m_numPartitions; ++partition) {
      const uint32_t address = module.m_addrStream.ReadBits(addrCursor + 21, addrCursor);
      svfNvmAddressStep(out, address);

      const uint32_t words = module.m_parSizeStream.ReadBits(sizeCursor + 31, sizeCursor);
      svfNvmReadStart(out);
      svfRunWait(out, kNvmWordWait);
      for (uint32_t w = 0; w < words; ++w) {
        if (w > 0 && w % 32 == 0) {
          for (int i = 0; i < 4; ++i) {
            svfNvmReadStart(out);
            svfIdleTck(out);
            out.Line("RUNTEST IDLE 100 TCK;");
          }
        }
        const uint32_t word = module.m_dataStream.ReadBits(dataCursor + 31, dataCursor);
        dataCursor += 32;
        out.Line("! ZLV_TE_TAG read data");
        svfInstruction(out, kSvfNvmRead);
        out.Put("SDR 35 TDI (000000000) TDO (0");
        out.Hex(word, 8);
        out.Line(") MASK (7FFFFFFFF);");
        svfRunWait(out, kNvmWordWait);
      }
      addrCursor += 22;
      sizeCursor += 32;
    }
  }
  out.CloseSection();
}
