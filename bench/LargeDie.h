#pragma once
// The large die of examples/designs/large (3,000 rows of 30 tiles, STAPL and two SVF files): the
// host configuration that `gadro generate` loads for its job, and the generation's record.
#include <cstdio>
#include <filesystem>
#include <string>

#include "gadro/GadroParameterData.h"
#include "host/DefConfig.h"

inline const std::filesystem::path& LargeDieExamples() {
  static const std::filesystem::path examples = std::filesystem::path(GADRO_SOURCE_DIR) / "examples";
  return examples;
}

inline bool ConfigureLargeDie() {
  const std::filesystem::path bundle = LargeDieExamples() / "devicedata";
  DefResetAll();
  std::string error;
  if (!DefLoadSettingsFile((bundle / "dies" / "KQ90T30F8.settings").string(), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  DefSetVariable("ZELVO_SW_ROOTDIR", bundle.string());
  DefSetVariable("PACKAGE", "FG1152");
  DefSetVariable("SPEED", "-1");
  DefSetVariable("TEMPR", "IND");
  DefSetOption("SVF", true);
  DefSetOption("VERIFICATION", true);
  return true;
}

// The record of a generation of the large design into output.
inline GadroParameterData LargeDieRecord(const std::filesystem::path& output) {
  GadroParameterData data;
  data.m_deviceInfo.m_programName = "gadro";
  data.m_deviceInfo.m_programVersion = "bench";
  data.m_deviceInfo.m_inFamilyName = "ORVANE";
  data.m_deviceInfo.m_inDeviceName = "KQ90T30F8";
  data.m_deviceInfo.m_inPackageName = "FG1152";
  data.m_deviceInfo.m_designName = "large";
  data.m_deviceInfo.m_usercode = "00009000";
  data.m_deviceInfo.m_tckFrequency = 4000000;
  data.m_outputFileName = output.string();
  data.m_coreFeature =
      GadroFeatureFpga(false, (LargeDieExamples() / "designs" / "large" / "large.dat").string());
  return data;
}
