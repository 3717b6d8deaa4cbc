// Which SVF files are written for one STAPL file, what they read, in which order their sections
// run, the header.
#include <cstdlib>
#include <iterator>

#include "GadroGenerator.h"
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

std::vector<std::string> GadroGenerator::svfFileSuffixes() const {
  if (!gadroDieWritesSvf(m_parameterData.GetDeviceInfo().GetInDeviceName())) return {};
  if (m_security.m_programSecuritySetting) return {"E_K", "P_K"};
  return {"EPV", "V"};
}

void GadroGenerator::svfGatherInputs(svfInputs& in) {
  auto stored = [this](const char* name) { return gadroFindParameter(m_parameters, name); };
  auto text = [&](const char* name) -> std::optional<std::string> {
    const rpParameter* value = stored(name);
    return value != nullptr ? std::optional<std::string>(value->m_text) : std::nullopt;
  };
  auto bits = [&](const char* name) -> const gadroBitBuffer* {
    const rpParameter* value = stored(name);
    return value != nullptr && value->m_isBuffer != 0 ? value->m_buffer : nullptr;
  };

  in.header.clear();
  for (const auto& row : kHeader) in.header.push_back(GetStrParameterVal(row[1], row[2]));
  in.idcode = GetStrParameterVal(gadroKey::kIdcode, "00000000");
  in.idmask = GetStrParameterVal(gadroKey::kIdmask, "00000000");
  in.ulock = GetStrParameterVal(gadroKey::kUlock, "");
  in.usercode = GetStrParameterVal(gadroKey::kUsercode, "0");
  in.hexChecksum = GetStrParameterVal(gadroKey::kHexChecksum, "ffff");
  in.ch7DesignName = GetStrParameterVal(gadroKey::kCh7DesignName, "fffffffffffffffff");
  in.kdata = text(gadroKey::kKdata);
  in.fromAddressMask = text(gadroKey::kFromAddressMask);
  in.rows = text(gadroKey::kNumberOfMapRows);
  in.rowCount = in.rows ? svfDecimal(*in.rows) : 0;
  in.tileCount = svfDecimal(GetStrParameterVal(gadroKey::kNumberOfSdTiles, ""));
  in.dataParameter = stored(gadroKey::kData) != nullptr;

  in.arrayData = bits(gadroKey::kData);
  in.rlockPattern = bits(gadroKey::kRlockPattern);
  // Each file of a split run programs the first image of its own STAPL file.
  in.fromImage = nullptr;
  if (!m_from.m_fromPages.empty()) {
    in.fromImage = !m_from.m_fromFilePages.empty() && m_from.m_fromFilePages.front() != nullptr ? m_from.m_fromFilePages.front()
                                                                                  : &m_from.m_fromPages.front();
  }
  in.nvmModules = &m_nvm.m_nvmModules;
  in.passKey = m_security.m_passKey ? m_security.m_passKey.get() : nullptr;
  // A single-key device derives its key itself; the derived key never goes into a file.
  in.designKey = m_security.m_aesKeys.empty() || m_profile.m_singleKey ? nullptr : &m_security.m_aesKeys.front();

  in.encryptCore = m_security.m_encryptCore;
  in.encryptFrom = m_security.m_encryptFrom;
  in.securedDevice = m_security.m_programSecuredDev;
  in.securitySetting = m_security.m_programSecuritySetting;
  in.skipVerify = m_profile.m_earlySiliconFlow;
  in.earlySiliconDie = m_profile.m_earlySiliconDie;
  in.noEncryptedFromVerify = !m_profile.m_verifiesEncryptedFrom;
  in.ulockBits = m_profile.m_ulockBits;
  in.designKeyCheckOnEnable = m_profile.m_armPart;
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
