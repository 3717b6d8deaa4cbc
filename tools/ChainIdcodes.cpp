#include "ChainIdcodes.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "TapDriver.h"

namespace gadrotool {

namespace {

bool ParseIdcode(std::string text, std::uint32_t& idcode) {
  if (!text.empty() && text.front() == '$') text.erase(0, 1);
  if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  idcode = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
  return true;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string IdcodeHex(std::uint32_t idcode) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", idcode);
  return text;
}

std::vector<ExpectedDevice> ExpectedDevices(const std::vector<std::pair<std::string, std::string>>& notes) {
  // The chain notes come in chain order; their k are target IDs, not positions.
  std::vector<std::string> order;
  std::map<std::string, ExpectedDevice> chain;
  ExpectedDevice single;
  bool haveSingle = false;
  for (const auto& [key, value] : notes) {
    std::uint32_t idcode = 0;
    if (key.rfind("IDCODE_DEV", 0) == 0 && ParseIdcode(value, idcode)) {
      const std::string k = key.substr(10);
      if (chain.count(k) == 0) order.push_back(k);
      chain[k].idcode = idcode;
    } else if (key.rfind("DEVICE_DEV", 0) == 0) {
      chain[key.substr(10)].name = value;
    } else if (key == "IDCODE" && ParseIdcode(value, idcode)) {
      single.idcode = idcode;
      haveSingle = true;
    } else if (key == "DEVICE") {
      single.name = value;
    }
  }
  std::vector<ExpectedDevice> devices;
  for (const std::string& k : order) devices.push_back(chain[k]);
  if (devices.empty() && haveSingle) devices.push_back(single);
  return devices;
}

std::vector<ExpectedDevice> ExpectedSvfDevices(const std::vector<std::string>& headerComments) {
  ExpectedDevice device;
  bool found = false;
  for (const std::string& comment : headerComments) {
    const std::string text = Trimmed(comment);
    const auto colon = text.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trimmed(text.substr(0, colon));
    const std::string value = Trimmed(text.substr(colon + 1));
    if (key == "IDCODE") found = ParseIdcode(value, device.idcode);
    if (key == "DEVICE") device.name = value;
  }
  return found ? std::vector<ExpectedDevice>{device} : std::vector<ExpectedDevice>{};
}

ChainRead ReadChainIdcodes(stapl::JtagPort& port, std::size_t devices) {
  // Ones shifted in behind the IDCODEs: the 32 bits after the last device are those ones again
  // unless another device's IDCODE (whose bit 0 is 1, but which is never all ones) comes first.
  const std::uint32_t bits = static_cast<std::uint32_t>(32 * (devices + 1));
  const std::vector<std::uint64_t> ones((bits + 63) / 64, ~std::uint64_t{0});
  std::vector<std::uint64_t> out(ones.size(), 0);
  stapl::TapDriver tap(port);
  tap.MoveTo(stapl::TapState::Reset);
  tap.Shift(false, ones.data(), bits, out.data(), stapl::TapState::Reset);
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(out[at * 32 / 64] >> (at * 32 % 64));
  };
  ChainRead read;
  // The device nearest TDO shifts its IDCODE out first.
  for (std::size_t i = devices; i-- > 0;) read.idcodes.push_back(word(i));
  read.moreDevices = word(devices) != 0xFFFFFFFF;
  return read;
}

}  // namespace gadrotool
