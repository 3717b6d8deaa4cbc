#pragma once
// Test access to the generator's internals for the SVF writer tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GadroGenerator.h"
#include "svf/SvfFiles.h"
#include "svf/SvfInputs.h"

struct GadroGeneratorProbe {
  explicit GadroGeneratorProbe(GadroGenerator& generator) : g(generator) {}

  void set(const std::string& name, const std::string& text) { g.SetParameter(name, g.m_parameters, text); }
  void setBits(const std::string& name, gadroBitBuffer* buffer, bool compressed = false) {
    g.SetBufferParameter(compressed, g.m_parameters, name, buffer);
  }
  // The value written to a STAPL file (thrown away) through the STAPL output path; gives its text.
  std::string writeToStapl(const std::string& name) {
    g.m_progFile.open("/dev/null", std::ios::out);
    g.WriteParameterToFile(name);
    g.m_progFile.close();
    return g.m_parameters->at(name).m_text;
  }

  void setPassKey(const unsigned char bytes[16]) {
    g.m_passKey = gadroNewKeyBlock();
    for (int i = 0; i < 16; ++i) g.m_passKey[static_cast<std::size_t>(i)] = bytes[i];
  }
  void addAesKey(const gadroBitBuffer& key) { g.m_aesKeys.push_back(key); }
  void addFromImage(const gadroBitBuffer& image) { g.m_fromPages.push_back(image); }
  // The STAPL file being written holds the run's images from index first on.
  void fileImagesFrom(std::size_t first) {
    g.m_fromFilePages.clear();
    std::size_t index = 0;
    for (gadroBitBuffer& image : g.m_fromPages)
      if (index++ >= first) g.m_fromFilePages.push_back(&image);
  }
  void addNvmModule(const GadroGenerator::nvmModuleData& module) { g.m_nvmModules.push_back(module); }
  gadroBitBuffer& arrayData() { return g.m_arrayData; }
  gadroBitBuffer& rlockPattern() { return g.m_rlockPattern; }

  void encryptCore(bool on) { g.m_encryptCore = on; }
  void encryptFrom(bool on) { g.m_encryptFrom = on; }
  void securedDevice(bool on) { g.m_programSecuredDev = on; }
  void securitySetting(bool on) { g.m_programSecuritySetting = on; }
  void deviceName(const std::string& name) { g.m_parameterData.m_deviceInfo.m_inDeviceName = name; }
  void outputFile(const std::string& name) { g.m_outputFileName = name; }

  // The SVF files of the STAPL file being written, as a generation writes them (each on its own
  // thread), without the STAPL file.
  GadroErrorCode::GadroError_t generate() {
    gadroOutputRun run;
    svfInputs in;
    g.svfGatherInputs(in);
    svfFiles files(g.m_outputFileName, g.svfFileSuffixes(), run);
    if (files.Create(g.gadroOutputHoldsKeys(true))) {
      files.Start(in);
      files.Finish();
    }
    run.Report();
    return run.Failed() ? GadroErrorCode::eWriteAlgoFileError : GadroErrorCode::eSuccess;
  }

  // The text that one or more operations write, from what the generator holds when it starts.
  std::string capture(const std::function<void()>& operations) {
    g.svfGatherInputs(in);
    std::ostringstream text;
    svfTextOut writer(text);
    out = &writer;
    operations();
    writer.Spill();
    out = nullptr;
    return text.str();
  }

  // The operations, one by one, inside capture.
  void header() { svfHeader(*out, in); }
  void enable(bool programKey) { svfEnable(*out, in, programKey); }
  void erase() { svfErase(*out, in); }
  void programSec() { svfProgramSec(*out, in); }
  void programURow() { svfProgramURow(*out, in); }
  void writeUlock() { svfWriteUlock(*out, in); }
  void writeUkey() { svfWriteUkey(*out, in); }
  void matchUkey() { svfMatchUkey(*out, in); }
  void writeDmk() { svfWriteDmk(*out, in); }
  void matchDmk() { svfMatchDmk(*out, in); }
  void programArray() { svfProgramArray(*out, in); }
  void verifyArray(bool programFile) { svfVerifyArray(*out, in, programFile); }
  void programRlock() { svfProgramRlock(*out, in); }
  void programFrom() { svfProgramFrom(*out, in); }
  void verifyFrom() { svfVerifyFrom(*out, in); }
  void programNvm() { svfProgramNvm(*out, in); }
  void verifyNvm() { svfVerifyNvm(*out, in); }

  GadroGenerator& g;
  svfInputs in;
  svfTextOut* out = nullptr;
};
