// generate_design: a host program that writes the programming files of one design through the
// library's exported interface, as docs/library.md explains step by step.
//
//   generate_design BUNDLE CORE.dat OUTPUT.stp [PASS_KEY_FILE AES_KEY_FILE]
//
// BUNDLE is a device data bundle (the installed PREFIX/share/gadro, or examples/devicedata); the
// design goes onto the die KQ4T2F6 in the package VQ100. With the two key files the device is
// programmed secured, with a pass key and an AES design key. Exit status: 0 written, 1 the
// generation failed, 2 the set-up or a key file was refused.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "gadro/GadroErrorCode.h"
#include "gadro/GadroGeneratorInterface.h"
#include "gadro/GadroParameterData.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"

namespace {

// --- set-up ---
// The die's settings, the bundle folder, the package and the options, in the host's
// configuration, where the library reads them.
bool SetUpDevice(const std::string& bundle, const std::string& die, const std::string& package) {
  std::string error;
  if (!DefLoadSettingsFile(bundle + "/dies/" + die + ".settings", error)) {
    std::fprintf(stderr, "generate_design: %s\n", error.c_str());
    return false;
  }
  DefSetVariable("ZELVO_SW_ROOTDIR", bundle);  // device data, geometry and templates are found here
  DefSetVariable("PACKAGE", package);
  DefSetOption("SVF", true);           // write the SVF files next to the STAPL file
  DefSetOption("VERIFICATION", true);  // give the files their VERIFY action
  return true;
}
// --- end of set-up ---

// --- keys ---
// A key file: blank lines and '#' comment lines around one line of 32 hexadecimal digits, the
// first digit pair being the key's first byte. The library takes the text as it is and counts
// any other character as 0, so the host checks it. Messages name the file, never its text.
bool ReadKeyFile(const std::string& path, std::string& key) {
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "generate_design: %s: cannot read the key file\n", path.c_str());
    return false;
  }
  key.clear();
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::size_t last = line.find_last_not_of(" \t\r");
    const std::string text = line.substr(first, last - first + 1);
    bool hex = text.size() == 32;
    for (const char c : text) hex = hex && std::isxdigit(static_cast<unsigned char>(c)) != 0;
    if (!hex || !key.empty()) {
      std::fprintf(stderr, "generate_design: %s:%d: %s\n", path.c_str(), number,
                   key.empty() ? "a key is 32 hexadecimal digits" : "a key file holds one key line");
      return false;
    }
    key = text;
  }
  if (key.empty()) std::fprintf(stderr, "generate_design: %s: no key line\n", path.c_str());
  return !key.empty();
}
// --- end of keys ---

// --- errors ---
// One generation; the library's messages are gathered and shown with the failure. The library
// throws nothing: GadroErrorStep and GadroErrorName say what a result code stands for.
int Generate(const GadroParameterData& data) {
  std::string messages;
  const SysPrintSink previous = SysSetPrintSink([&messages](const std::string& text) { messages += text; });
  GadroGeneratorInterface generator;
  const GadroErrorCode::GadroError_t result = generator.GenerateProgramFile(&data);
  SysSetPrintSink(previous);
  if (result != GadroErrorCode::eSuccess) {
    std::fprintf(stderr, "generate_design: %s failed (GadroError_t %d, %s)\n%s", GadroErrorStep(result),
                 static_cast<int>(result), GadroErrorName(result), messages.c_str());
    return 1;
  }
  const char* checksum = generator.GetDesignChecksum();
  std::printf("%s written, design checksum %s\n", data.m_outputFileName.c_str(), checksum ? checksum : "none");
  return 0;
}
// --- end of errors ---

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: generate_design BUNDLE CORE.dat OUTPUT.stp [PASS_KEY_FILE AES_KEY_FILE]\n");
    return 2;
  }
  if (!SetUpDevice(argv[1], "KQ4T2F6", "VQ100")) return 2;

  // --- the design ---
  GadroParameterData data;
  GadroDeviceInfo& device = data.m_deviceInfo;
  device.m_programName = "generate_design";  // the files name their creator: "generate_design 1.0"
  device.m_programVersion = "1.0";
  device.m_inFamilyName = "ORVANE";
  device.m_inDeviceName = "KQ4T2F6";
  device.m_inPackageName = "VQ100";
  device.m_designName = "guide";
  device.m_usercode = "600D0001";  // 8 hexadecimal digits; a shorter text is padded with 0 in front
  device.m_tckFrequency = 0;
  data.m_outputFileName = argv[3];  // the SVF files are named after it: OUTPUT.stp_EPV.SVF, ...
  data.m_coreFeature = GadroFeatureFpga(false, argv[2]);
  // Fields the constructor leaves to the host.
  data.m_lockId = 0;
  data.m_reserved = 0;
  data.m_smaSupport = false;
  data.m_programSecuredDev = false;
  data.m_programSecuritySetting = false;
  if (argc == 6) {
    if (!ReadKeyFile(argv[4], data.m_passCode) || !ReadKeyFile(argv[5], data.m_aesCode)) return 2;
    data.m_programSecuredDev = true;
    data.m_lockId = 0x5A5;  // the die's 12 user lock bits
  }
  // --- end of the design ---

  return Generate(data);
}
