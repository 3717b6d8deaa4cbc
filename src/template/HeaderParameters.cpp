// Header parameters of the STAPL program, the design checksum and the template's exit codes.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "template/HeaderParameters.h"

#include "config/gadroConfig.h"
#include "data/gadroBitBuffer.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroParameterData.h"
#include "gadro/GadroParameterKeys.h"
#include "output/HexString.h"
#include "template/HeaderValues.h"
#include "template/StoreLookup.h"
#include "template/TemplateState.h"
#include "xml/gadroDOMDoc.h"

namespace {

// Entry i: i * x^16 modulo x^16 + x^12 + x^5 + 1, so that one byte of the division takes one step.
constexpr std::array<uint16_t, 256> MakeRemainderTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    uint32_t reg = value << 8;
    for (int bit = 0; bit < 8; ++bit) {
      reg <<= 1;
      if (reg & 0x10000) reg ^= 0x11021;
    }
    table[value] = static_cast<uint16_t>(reg);
  }
  return table;
}
constexpr std::array<uint16_t, 256> kRemainderTable = MakeRemainderTable();

// Entry i: i * x^(16 + 8 * steps) modulo the same polynomial, so that four bytes of the division
// take one step of independent look-ups.
constexpr std::array<uint16_t, 256> MakeShiftedTable(int steps) {
  std::array<uint16_t, 256> table = MakeRemainderTable();
  for (int step = 0; step < steps; ++step) {
    for (uint16_t& entry : table)
      entry = static_cast<uint16_t>(kRemainderTable[entry >> 8] ^ ((entry & 0xFF) << 8));
  }
  return table;
}
constexpr std::array<uint16_t, 256> kRemainder24 = MakeShiftedTable(1);
constexpr std::array<uint16_t, 256> kRemainder32 = MakeShiftedTable(2);
constexpr std::array<uint16_t, 256> kRemainder40 = MakeShiftedTable(3);

}  // namespace

std::string gadroTodayText() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  bool fixed = false;
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (errno == 0 && end != epoch && *end == '\0' && seconds >= 0) {
      now = static_cast<std::time_t>(seconds);
      fixed = gmtime_r(&now, &parts) != nullptr;
    }
  }
  if (!fixed) localtime_r(&now, &parts);
  char text[32];
  std::snprintf(text, sizeof text, "%4d/%02d/%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return text;
}

uint16_t gadroDesignChecksum(const gadroBitBuffer& arrayData) {
  // The bytes from the last to the first, each step reg * x^8 + byte modulo the polynomial; four
  // steps at once are reg * x^32 + b1 * x^24 + b2 * x^16 + b3 * x^8 + b4, the same remainder.
  const std::vector<unsigned char>& bytes = arrayData.GetBytes();
  std::size_t k = bytes.size();
  uint16_t reg = 0;
  for (; k >= 4; k -= 4) {
    reg = static_cast<uint16_t>(kRemainder40[reg >> 8] ^ kRemainder32[reg & 0xFF] ^ kRemainder24[bytes[k - 1]] ^
                                kRemainderTable[bytes[k - 2]] ^ (bytes[k - 3] << 8) ^ bytes[k - 4]);
  }
  while (k > 0) reg = static_cast<uint16_t>(kRemainderTable[reg >> 8] ^ ((reg & 0xFF) << 8) ^ bytes[--k]);
  return reg;
}

std::string gadroCh7DesignName(const std::string& designName) {
  constexpr std::size_t kChars = 10;
  const std::size_t used = std::min(designName.size(), kChars);
  gadroBitBuffer bits;
  for (std::size_t i = used; i-- > 0;) bits.AppendBits(static_cast<unsigned char>(designName[i]) & 0x7F, 7);
  for (std::size_t i = used; i < kChars; ++i) bits.AppendBits(' ', 7);
  bits.Flush();
  return HexString(bits.GetBytes(), static_cast<int>(bits.GetBitCount()), std::string()).GetStr();
}

bool gadroSetupHeaderParameters(ParameterMap* store, const GadroDeviceInfo& info, const gadroDeviceProfile& profile,
                                const gadroTemplateState& templates, const gadroBitBuffer& arrayData) {

  gadroSetParameter(gadroKey::kProgramName, store, info.GetProgramName() + " " + info.GetProgramVersion());
  const std::string deviceName = profile.m_hasDieExt ? profile.m_dieExt : info.GetInDeviceName();
  gadroSetParameter(gadroKey::kDeviceName, store, deviceName);

  const char* package = gadroDefGet("PACKAGE");
  if (package != nullptr) {
    const std::string packageName(package);
    gadroSetParameter(gadroKey::kDesignPackageType, store, std::to_string(GadroDeviceInfo::GetK5ExtPackageEnum(packageName)));
    // Without "DIE_EXT" the device name stands in for it.
    std::string devicePackage = deviceName + "-" + packageName;
    std::transform(devicePackage.begin(), devicePackage.end(), devicePackage.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    gadroSetParameter(gadroKey::kDevicePackage, store, devicePackage);
  } else {
    gadroSetParameter(gadroKey::kDesignPackageType, store, "0");
    gadroSetParameter(gadroKey::kDevicePackage, store, info.GetInPackageName());
  }

  gadroSetParameter(gadroKey::kStaplVersion, store, templates.m_staplStandard);
  gadroSetParameter(gadroKey::kDate, store, gadroTodayText());
  gadroSetParameter(gadroKey::kDesignName, store, info.GetDesignName());
  gadroSetParameter(gadroKey::kCh7DesignName, store, gadroCh7DesignName(info.GetDesignName()));
  gadroSetParameter(gadroKey::kSaveDataName, store, "FRomStream");
  // The templates declare the user code as a 32-bit array initialised from this text, so a
  // shorter code ("C0DE") is written with its leading zeros.
  std::string usercode = info.GetUsercode();
  if (usercode.size() < 8) usercode.insert(0, 8 - usercode.size(), '0');
  gadroSetParameter(gadroKey::kUsercode, store, usercode);

  const uint16_t checksum = gadroDesignChecksum(arrayData);
  gadroSetParameter(gadroKey::kHexChecksum, store, HexString(checksum, std::string()).GetStr());
  gadroSetParameter(gadroKey::kIntChecksum, store, std::to_string(checksum));
  gadroSetParameter(gadroKey::kFrequency, store, "4");

  std::string speed = "STD";
  gadroDefGetString("SPEED", speed);
  gadroSetParameter(gadroKey::kSpeedGrade, store, speed);
  std::string temperature = "COM";
  gadroDefGetString("TEMPR", temperature);
  gadroSetParameter(gadroKey::kTemperatureGrade, store, temperature);
  std::string bsrSetIo = "Z";
  gadroDefGetString("PRG_BSR_SET_IO", bsrSetIo);
  gadroSetParameter(gadroKey::kDefVarPrgBsrSetIo, store, bsrSetIo);
  return true;
}

bool gadroGetExitCodeFromTemplate(gadroDOMDoc& document, ParameterMap* store) {
  const std::vector<std::string> names = document.GetTextList("ecName");
  const std::vector<std::string> values = document.GetTextList("ecValue");
  const std::vector<std::string> messages = document.GetTextList("ecMessage");
  if (names.size() != values.size() || names.size() != messages.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!gadroStoreInputParameter(store, names[i], values[i])) return false;
  }
  return true;
}
