// The NVM data file, read by the host reader and turned into the module's plain and encrypted streams.
#include "FuzzSupport.h"
#include "data/NvmData.h"
#include "host/VeskNvm.h"

namespace {

GadroErrorCode::GadroError_t Read(const std::string& file, bool encrypt) {
  gadroSecurityState security;
  gadroNvmState nvm;
  security.m_programSecuredDev = encrypt;
  gadroBitBuffer key;
  for (int k = 0; k < 16; ++k) key.AppendBits(static_cast<uint32_t>(0x21 * k + 3), 8);
  key.Flush();
  security.m_aesKeys.push_back(key);
  GadroParameterData record;
  record.m_nvmFeatures.emplace_back(encrypt, file, "nvm_inst_1", 1);
  nvm.m_nvmModules.emplace_back();
  return gadroReadNvmData(nvm, security, gadroDeviceProfile(), record, 0, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool encrypt : {false, true}) {
    gadrofuzz::ResetHost();
    const std::string path = gadrofuzz::WriteInput("module.nvm", data, size);
    if (Read(path, encrypt) != GadroErrorCode::eSuccess) {
      VeskNvmDataHandler handler;
      if (!handler.ReadNvmDataFile(path.c_str())) gadrofuzz::ExpectNamesFileAndLine(handler.GetLastError(), path);
    }
  }
  return 0;
}
