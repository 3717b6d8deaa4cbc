// Which SVF files are written for one STAPL file, what they read, in which order their sections
// run, the header.
#include <cstdlib>
#include <iterator>

#include "data/FromState.h"
#include "data/NvmState.h"
#include "data/SecurityState.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroParameterKeys.h"
#include "svf/SvfInputs.h"
#include "template/StoreLookup.h"

namespace {

// Label, store name and the text written when the store has no such value.
constexpr const char* kHeader[13][3] = {
    {"! CREATOR: ", gadroKey::kProgramName, "NA"},
    {"! DEVICE: ", gadroKey::kDeviceName, "ZLV_DEV"},
    {"! PACKAGE: ", gadroKey::kDevicePackage, "ZLV_DEV_PCK"},
    {"! DATE: ", gadroKey::kDate, "NA"},
    {"! IDCODE: ", gadroKey::kIdcode, "00000000"},
    {"! DESIGN: ", gadroKey::kDesignName, "NA"},
    {"! CHECKSUM: ", gadroKey::kHexChecksum, "0000"},
    {"! SECURITY: ", gadroKey::kSecurity, "Unknown"},
    {"! ALG_VERSION: ", gadroKey::kAlgorithmVersion, "0"},
    {"! MAP_VERSION: ", gadroKey::kMapVersion, "0"},
    {"! TOOL_VERSION: ", gadroKey::kMinToolVersion, "0"},
    {"! MAX_FREQ: ", gadroKey::kMaxTckFreq, "0"},
    {"! SILSIG: ", gadroKey::kUsercode, "0"},
};

// Leading-integer conversion of a decimal text; 0 when it does not start with digits.
int svfDecimal(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

}  // namespace

std::vector<std::string> svfFileSuffixes(const std::string& deviceName, const gadroSecurityState& security) {
  if (!gadroDieWritesSvf(deviceName)) return {};
  if (security.m_programSecuritySetting) return {"E_K", "P_K"};
  return {"EPV", "V"};
}

void svfGatherInputs(svfInputs& in, const ParameterMap* store, const gadroDeviceProfile& profile,
                     const gadroSecurityState& security, const gadroFromState& from, const gadroNvmState& nvm) {
  auto stored = [store](const char* name) { return gadroFindParameter(store, name); };
  auto text = [&](const char* name) -> std::optional<std::string> {
    const rpParameter* value = stored(name);
    return value != nullptr ? std::optional<std::string>(value->m_text) : std::nullopt;
  };
  auto bits = [&](const char* name) -> const gadroBitBuffer* {
    const rpParameter* value = stored(name);
    return value != nullptr && value->m_isBuffer != 0 ? value->m_buffer : nullptr;
  };

  in.header.clear();
  for (const auto& row : kHeader) in.header.push_back(gadroParameterText(store, row[1], row[2]));
  in.idcode = gadroParameterText(store, gadroKey::kIdcode, "00000000");
  in.idmask = gadroParameterText(store, gadroKey::kIdmask, "00000000");
  in.ulock = gadroParameterText(store, gadroKey::kUlock, "");
  in.usercode = gadroParameterText(store, gadroKey::kUsercode, "0");
  in.hexChecksum = gadroParameterText(store, gadroKey::kHexChecksum, "ffff");
  in.ch7DesignName = gadroParameterText(store, gadroKey::kCh7DesignName, "fffffffffffffffff");
  in.kdata = text(gadroKey::kKdata);
  in.fromAddressMask = text(gadroKey::kFromAddressMask);
  in.rows = text(gadroKey::kNumberOfMapRows);
  in.rowCount = in.rows ? svfDecimal(*in.rows) : 0;
  in.tileCount = svfDecimal(gadroParameterText(store, gadroKey::kNumberOfSdTiles, ""));
  in.dataParameter = stored(gadroKey::kData) != nullptr;

  in.arrayData = bits(gadroKey::kData);
  in.rlockPattern = bits(gadroKey::kRlockPattern);
  // Each file of a split run programs the first image of its own STAPL file.
  in.fromImage = nullptr;
  if (!from.m_fromPages.empty()) {
    in.fromImage = !from.m_fromFilePages.empty() && from.m_fromFilePages.front() != nullptr
                       ? from.m_fromFilePages.front()
                       : &from.m_fromPages.front();
  }
  in.nvmModules = &nvm.m_nvmModules;
  in.passKey = security.m_passKey ? security.m_passKey.get() : nullptr;
  // A single-key device derives its key itself; the derived key never goes into a file.
  in.designKey = security.m_aesKeys.empty() || profile.m_singleKey ? nullptr : &security.m_aesKeys.front();

  in.encryptCore = security.m_encryptCore;
  in.encryptFrom = security.m_encryptFrom;
  in.securedDevice = security.m_programSecuredDev;
  in.securitySetting = security.m_programSecuritySetting;
  in.skipVerify = profile.m_earlySiliconFlow;
  in.earlySiliconDie = profile.m_earlySiliconDie;
  in.noEncryptedFromVerify = !profile.m_verifiesEncryptedFrom;
  in.ulockBits = profile.m_ulockBits;
  in.designKeyCheckOnEnable = profile.m_armPart;
}

void svfFileSections(svfTextOut& out, const svfInputs& in, const std::string& suffix) {
  svfHeader(out, in);
  svfEnable(out, in, suffix == "P_K");
  if (suffix != "V") {
    svfErase(out, in);
    svfProgramURow(out, in);
    svfProgramFrom(out, in);
    if (!in.skipVerify) svfVerifyFrom(out, in);
    svfProgramArray(out, in);
    svfProgramNvm(out, in);
    if (!in.skipVerify) {
      svfVerifyArray(out, in, true);
      if (!in.securedDevice) svfVerifyNvm(out, in);
    }
    svfProgramRlock(out, in);
    if (suffix != "E_K") svfProgramSec(out, in);
  } else {
    svfVerifyFrom(out, in);
    svfVerifyArray(out, in, false);
    if (!in.securedDevice) svfVerifyNvm(out, in);
  }
  svfDisable(out);
}

void svfHeader(svfTextOut& out, const svfInputs& in) {
  for (std::size_t i = 0; i < in.header.size() && i < std::size(kHeader); ++i) {
    out.Put(kHeader[i][0]);
    out.Line(in.header[i]);
  }
  out.End();
  out.End();
  out.End();
}
