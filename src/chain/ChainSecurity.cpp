// A chain device's security values and encrypted NVM data, prepared by the single-device rules
// from the parameter record its design would give a single-device run.
#include <algorithm>
#include <exception>
#include <list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "chain/ChainValueText.h"
#include "data/NvmData.h"
#include "data/Security.h"
#include "frame/gadroFault.h"
#include "gadro/GadroCbeInterface.h"
#include "template/rpParameter.h"

namespace {

void FillStreams(const nvmModuleData& record, GadroCbeNvmStreams& streams) {
  const auto text = [](const gadroBitBuffer& bits, std::string& hex, int& size) {
    if (bits.GetBitCount() == 0) return;
    hex = cbeHexLine(bits);
    size = static_cast<int>(bits.GetBitCount());
  };
  streams.partitions = record.m_numPartitions;
  text(record.m_parSizeStream, streams.parSize, streams.parSizeBits);
  text(record.m_addrStream, streams.addr, streams.addrBits);
  text(record.m_dataStream, streams.data, streams.dataBits);
  text(record.m_protectStream, streams.protect, streams.protectBits);
  text(record.m_encDataStream, streams.encData, streams.encDataBits);
  text(record.m_encProtectStream, streams.encProtect, streams.encProtectBits);
  streams.encrypted = record.m_encDataStream.GetBitCount() != 0;
}

}  // namespace

bool GadroCbeInterface::PrepareDeviceSecurity(ParameterMap* store, const GadroParameterData& record,
                                              bool writePassCode, bool writeDmk, std::vector<GadroCbeNvmStreams>& nvm,
                                              std::string& error) {
  return gadroNoThrow(m_fault, false, [&] {
    if (store == nullptr) {
      error = "no device store";
      return false;
    }
    // The device's own records, gone with the call: the generator keeps no key and no module of it.
    gadroSecurityState security;
    gadroNvmState nvmState;
    // The device's profile, read under its configuration.
    const gadroDeviceProfile profile = gadroReadDeviceProfile();
    nvmState.m_nvmModules.resize(static_cast<std::size_t>(std::max(record.GetNumberOfNvmInst(), 0)));
    const GadroErrorCode::GadroError_t setUp = gadroSetUpKeys(security, store, record, profile);
    if (setUp == GadroErrorCode::eOutOfMemory) {
      error = "no memory for the keys";
      return false;
    }
    if (setUp != GadroErrorCode::eSuccess) {
      error = "the die derives its key from PRG_INT_VALUE, which is not set";
      return false;
    }

    // A pass key or design key the chain does not program is left out of the store, as the
    // single-device rules leave out a key the record does not give.
    if (!writePassCode) security.m_passKey.reset();
    if (security.m_programSecuritySetting && !security.m_passKey) {
      error = "the security setting programs the pass key, which this device does not write";
      return false;
    }
    // Without the design key in the store, the NVM data below are still encrypted under it.
    std::list<gadroBitBuffer> keys;
    if (!writeDmk) keys.swap(security.m_aesKeys);
    const bool stored = gadroSetSecurityParameter(security, profile, store, record);
    if (!writeDmk) keys.swap(security.m_aesKeys);
    if (!stored) {
      error = "its security values cannot be stored";
      return false;
    }

    nvm.clear();
    for (int i = 0; i < record.GetNumberOfNvmInst(); ++i) {
      const GadroErrorCode::GadroError_t code = gadroReadNvmData(nvmState, security, profile, record, i, record.GetNvmModule(i));
      if (code == GadroErrorCode::eNvmNoAesKey) {
        error = "NVM instance " + record.GetNvmInstanceName(i) + " is encrypted, and no AES key is given";
        return false;
      }
      if (code != GadroErrorCode::eSuccess) {
        const std::string why = nvmState.m_nvmDataHandler ? nvmState.m_nvmDataHandler->GetLastError() : std::string();
        error = "NVM instance " + record.GetNvmInstanceName(i) + ": " +
                (why.empty() ? record.GetNvmFileName(i) + ": a partition cannot be laid out" : why);
        return false;
      }
      nvm.emplace_back();
      FillStreams(nvmState.m_nvmModules.at(static_cast<std::size_t>(i)), nvm.back());
    }
    return true;
  });
}
