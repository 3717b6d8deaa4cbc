#pragma once
// Everything an SVF file of one STAPL file reads, taken from the store, the device profile and the
// data stages' records in the calling thread before the files are written. The writers run on threads of
// their own while the STAPL writer changes the store: they read nothing else. The buffers and key
// bytes stay the generator's and do not change while the files are written.
#include <optional>
#include <string>
#include <vector>

#include "data/NvmModuleData.h"
#include "data/gadroBitBuffer.h"
#include "gadro/GadroParameterMap.h"
#include "svf/SvfText.h"

struct gadroDeviceProfile;
struct gadroFromState;
struct gadroNvmState;
struct gadroSecurityState;

struct svfInputs {
  std::vector<std::string> header;  // the values of the header lines, in their order
  std::string idcode;
  std::string idmask;
  std::string ulock;
  std::string usercode;
  std::string hexChecksum;
  std::string ch7DesignName;
  std::optional<std::string> kdata;            // "KDATA", the design key check
  std::optional<std::string> fromAddressMask;  // "#" and one character per FROM page, page 7 first
  std::optional<std::string> rows;             // "NumberOfMapRows" as the store holds it
  int rowCount = 0;
  int tileCount = 0;
  bool dataParameter = false;  // the store holds "Data" (the array is erased)

  const gadroBitBuffer* arrayData = nullptr;    // the "Data" bits
  const gadroBitBuffer* rlockPattern = nullptr;  // the "rlockPattern" bits
  const gadroBitBuffer* fromImage = nullptr;     // the FROM image of this STAPL file
  const std::vector<nvmModuleData>* nvmModules = nullptr;
  const unsigned char* passKey = nullptr;     // 16 bytes, byte 0 first; null without a pass key
  const gadroBitBuffer* designKey = nullptr;  // null without one, or when the device derives its own

  bool encryptCore = false;
  bool encryptFrom = false;
  bool securedDevice = false;
  bool securitySetting = false;
  bool skipVerify = false;        // the early-silicon flow
  bool earlySiliconDie = false;   // longer erase wait, no pass-key match check
  bool noEncryptedFromVerify = false;  // a die that cannot verify an encrypted FROM
  int ulockBits = 12;             // the user lock's lock bits, after the 32 bits of the user code
  bool designKeyCheckOnEnable = false;  // an ARM part's enable checks the design key
};

// The suffixes of the SVF files beside a STAPL file of the (host's) device name; none for a device
// without SVF files.
std::vector<std::string> svfFileSuffixes(const std::string& deviceName, const gadroSecurityState& security);
// What those files read: the current store's values, the profile's answers, the keys and flags,
// the FROM image of the STAPL file being written and the NVM modules.
void svfGatherInputs(svfInputs& in, const ParameterMap* store, const gadroDeviceProfile& profile,
                     const gadroSecurityState& security, const gadroFromState& from, const gadroNvmState& nvm);

// The sections, each on the file's text output.
void svfHeader(svfTextOut& out, const svfInputs& in);
void svfEnable(svfTextOut& out, const svfInputs& in, bool programKey);
void svfDisable(svfTextOut& out);
void svfErase(svfTextOut& out, const svfInputs& in);
void svfProgramSec(svfTextOut& out, const svfInputs& in);
void svfProgramURow(svfTextOut& out, const svfInputs& in);
void svfProgramFrom(svfTextOut& out, const svfInputs& in);
void svfVerifyFrom(svfTextOut& out, const svfInputs& in);
void svfProgramArray(svfTextOut& out, const svfInputs& in);
// programFile: the verify steps of a program file, which shift another register value.
void svfVerifyArray(svfTextOut& out, const svfInputs& in, bool programFile);
void svfProgramRlock(svfTextOut& out, const svfInputs& in);
void svfProgramNvm(svfTextOut& out, const svfInputs& in);
void svfVerifyNvm(svfTextOut& out, const svfInputs& in);
// The steps of the security section and of the enable section's key checks.
void svfWriteUkey(svfTextOut& out, const svfInputs& in);
void svfMatchUkey(svfTextOut& out, const svfInputs& in);
void svfWriteDmk(svfTextOut& out, const svfInputs& in);
void svfMatchDmk(svfTextOut& out, const svfInputs& in);
void svfWriteUlock(svfTextOut& out, const svfInputs& in);
// A whole file of the suffix ("EPV", "V", "E_K", "P_K"): every section in its order.
void svfFileSections(svfTextOut& out, const svfInputs& in, const std::string& suffix);
