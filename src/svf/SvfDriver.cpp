// Which SVF files are written for one STAPL file, in which order the operations run, the header.
#include "GadroGenerator.h"
#include "device/gadroConfig.h"
#include "host/SysPrint.h"
#include "svf/SvfText.h"

bool GadroGenerator::SkipVerify() {
  return DefIsOptSupported("VERIFICATION") == 0 && gadroDefEquals("DIE", "KQ3T3F8");
}

void GadroGenerator::svfLine(const std::string& text) { svfTextOut(m_svfText, m_progFile).Line(text); }

GadroErrorCode::GadroError_t GadroGenerator::svfGenerateD() {
  const std::string& device = m_parameterData.GetDeviceInfo().GetInDeviceName();
  if (device == "KQ11T11F9" || device == "M1KQ11T11F9" || device == "M7KQ11T11F9") return GadroErrorCode::eSuccess;

  const char* const programFiles[2] = {"EPV", "V"};
  const char* const securityFiles[2] = {"E_K", "P_K"};
  const char* const* suffixes = m_programSecuritySetting ? securityFiles : programFiles;
  for (int i = 0; i < 2; ++i) {
    svfGenerateFile(suffixes[i]);
    // A lost SVF file would leave the user without the programming file asked for.
    if (m_progFile.fail()) return GadroErrorCode::eWriteAlgoFileError;
  }
  return GadroErrorCode::eSuccess;
}

void GadroGenerator::svfGenerateFile(const std::string& suffix) {
  const std::string fileName = m_outputFileName + "_" + suffix + ".SVF";
  gadroOpenOutputFile(fileName, gadroOutputHoldsKeys(true));
  if (!m_progFile.is_open()) {
    SysPrintf("ERROR: cannot create SVF file %s\n", fileName.c_str());
    m_progFile.setstate(std::ios::failbit);
    return;
  }
  m_svfText.clear();
  m_svfText.reserve(2 * svfTextOut::kSpillSize);

  svf_header();
  svf_enable(suffix == "P_K");
  if (suffix != "V") {
    svf_erase();
    svf_programURow();
    svf_programFrom();
    if (!SkipVerify()) svf_VerifyFrom();
    svf_programArray();
    svf_programNVM();
    if (!SkipVerify()) {
      svf_verifyArray(true);
      if (!m_programSecuredDev) svf_verifyNVM();
    }
    svf_programRlock();
    if (suffix != "E_K") svf_programSec();
  } else {
    svf_VerifyFrom();
    svf_verifyArray(false);
    if (!m_programSecuredDev) svf_verifyNVM();
  }
  svf_disable();

  svfTextOut(m_svfText, m_progFile).Spill();
  m_progFile.close();
  if (m_progFile.fail()) SysPrintf("ERROR: cannot write SVF file %s\n", fileName.c_str());
  // The buffer of a large die would otherwise stay allocated for the rest of the generation.
  std::string().swap(m_svfText);
}

void GadroGenerator::svf_header() {
  static const char* const kHeader[13][3] = {
      {"! CREATOR: ", "ProgramName", "NA"},
      {"! DEVICE: ", "DeviceName", "ZLV_DEV"},
      {"! PACKAGE: ", "DevicePackage", "ZLV_DEV_PCK"},
      {"! DATE: ", "Date", "NA"},
      {"! IDCODE: ", "IDCODE", "00000000"},
      {"! DESIGN: ", "DesignName", "NA"},
      {"! CHECKSUM: ", "hexChecksum", "0000"},
      {"! SECURITY: ", "Security", "Unknown"},
      {"! ALG_VERSION: ", "AlgorithmVersion", "0"},
      {"! MAP_VERSION: ", "MapVersion", "0"},
      {"! TOOL_VERSION: ", "MinToolVersion", "0"},
      {"! MAX_FREQ: ", "MaxTCKFreq", "0"},
      {"! SILSIG: ", "usercode", "0"},
  };
  svfTextOut out(m_svfText, m_progFile);
  for (const auto& row : kHeader) {
    out.Put(row[0]);
    out.Line(GetStrParameterVal(row[1], row[2]));
  }
  out.End();
  out.End();
  out.End();
}
