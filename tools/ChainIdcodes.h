#pragma once
// The IDCODEs of a JTAG chain, read the way every device offers them: after Test-Logic-Reset each
// device's data register is its IDCODE, so one data scan from reset reads them all without an
// instruction shifted; and the IDCODEs a programming file expects, from its notes or header.
#include <cstdint>
#include <string>
#include <vector>

#include "StaplPlayer.h"

namespace gadrotool {

// One device a file is written for, in chain order (the first one's TDI is the chain's TDI).
struct ExpectedDevice {
  std::string name;  // the die, when the file names it; empty otherwise
  std::uint32_t idcode = 0;
};

// The devices of a STAPL program: its "IDCODE_DEV<k>" notes (a chain file, with "DEVICE_DEV<k>"),
// or its "IDCODE" note (with "DEVICE"). Empty when it has neither.
std::vector<ExpectedDevice> ExpectedDevices(const std::vector<std::pair<std::string, std::string>>& notes);
// The device of an SVF file from the header comment lines before its first statement
// ("! IDCODE: 0F1041CF", "! DEVICE: ORV250"). Empty without an IDCODE line.
std::vector<ExpectedDevice> ExpectedSvfDevices(const std::vector<std::string>& headerComments);

// Reads the IDCODEs of a chain of devices from Test-Logic-Reset, in chain order, and ends in
// Test-Logic-Reset. extra is set when more bits than devices came back that are not what was
// shifted in: the chain holds more devices than asked for.
struct ChainRead {
  std::vector<std::uint32_t> idcodes;
  bool moreDevices = false;
};
ChainRead ReadChainIdcodes(stapl::JtagPort& port, std::size_t devices);

// The bits an IDCODE comparison takes: the version (bits 28 to 31) changes with each revision of
// the silicon and programs alike.
inline constexpr std::uint32_t kIdcodeCompareMask = 0x0FFFFFFF;

std::string IdcodeHex(std::uint32_t idcode);

}  // namespace gadrotool
