// Scans that stop in a pause state, played by our STAPL player into a simulated device: each scan
// still captures (IEEE 1149.1's Capture-DR and Capture-IR) and the scan before it is updated.
#ifdef GADRO_STAPLPLAY
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StaplPrintBits.h"
#include "StaplSession.h"
#include "X25Crc.h"

namespace {

using namespace devicetest;

// A DRSCAN of the IDCODE register comparing the die's IDCODE under its mask, as its device data
// file gives them, into the Boolean named.
std::string ReadIdcode(const std::string& die, const std::string& result) {
  const auto info = expected::DdfSection(kBundle / "ddf" / (die + ".ddf"), "DEVICE_PROG_INFO");
  return "DRSCAN 32, $00000000, COMPARE $" + info.at("IDCODE") + ", $" + info.at("IDMASK") + ", " + result + ";\n";
}

std::vector<std::string> PlayOnDie(const std::string& die, const std::string& family, const std::string& body) {
  std::string text = "ACTION A = P;\nPROCEDURE P;\nBOOLEAN FIRST;\nBOOLEAN SECOND;\n" + body +
                     PrintBooleans({"FIRST", "SECOND"}) + "ENDPROC;\n";
  char crc[16];
  std::snprintf(crc, sizeof crc, "CRC %04X;\n", X25Crc(text));
  text += crc;
  std::vector<stapl::Diagnostic> errors;
  const auto program = stapl::Load(text, "pause.stp", errors);
  EXPECT_NE(program, nullptr) << (errors.empty() ? std::string() : errors.front().ToString());
  if (program == nullptr) return {};
  SimDeviceOptions options;
  options.deviceData = kBundle / "ddf" / (die + ".ddf");
  options.family = family;
  InProcessDevice device(DeviceConfigOf(options));
  const stapl::PlayResult result = device.Play(*program, "A");
  EXPECT_TRUE(!result.faulted && result.exitCode == 0) << Describe(result);
  return result.printed;
}

TEST(PauseStopScans, TwoDrScansStoppingInDrPauseEachCaptureTheIdcode) {
  const auto printed = PlayOnDie("KQ4T2F6", "ORVANE",
                                 "DRSTOP DRPAUSE;\nIRSCAN 8, $0F;\n" + ReadIdcode("KQ4T2F6", "FIRST") +
                                     ReadIdcode("KQ4T2F6", "SECOND"));
  EXPECT_EQ(printed, std::vector<std::string>{"11"}) << "the IDCODE read by the first and by the second scan";
}

TEST(PauseStopScans, TwoIrScansStoppingInIrPauseEachCaptureAndTheLastIsUpdated) {
  // IEEE 1149.1: an instruction register captures 01 in its two lowest bits.
  const std::string ir = "IRSCAN 8, $0F, COMPARE $01, $03, ";
  const auto printed = PlayOnDie("KV6T4F7", "KORVAS",
                                 "IRSTOP IRPAUSE;\n" + ir + "FIRST;\n" + ir + "SECOND;\n"
                                 "BOOLEAN ID;\n" + ReadIdcode("KV6T4F7", "ID") + PrintBooleans({"ID"}, "ID_DIGIT_"));
  EXPECT_EQ(printed, (std::vector<std::string>{"1", "11"}))
      << "the IDCODE instruction in force after the pause, then both IR captures";
}

}  // namespace
#endif
