#pragma once
// Shared fixture of the SVF writer tests: the records SVF files are made from, a scratch directory, and
// helpers that cut an SVF text into its sections.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KeyBlockBytes.h"
#include "ReadWholeFile.h"
#include "data/ArrayState.h"
#include "data/FromState.h"
#include "data/NvmState.h"
#include "data/Security.h"
#include "data/SecurityState.h"
#include "device/DeviceProfile.h"
#include "host/DefConfig.h"
#include "output/OutputRun.h"
#include "output/OutputState.h"
#include "svf/SvfFiles.h"
#include "svf/SvfInputs.h"
#include "template/ParameterWrite.h"
#include "template/StoreLookup.h"

// The records an SVF file is made from, as a generation leaves them (the store, the device profile,
// the host's record, the data stages' state and the output's file name), with the SVF operations
// run on them.
class SvfRecords {
 public:
  ParameterMap store;
  gadroDeviceProfile profile;
  GadroParameterData parameterData;
  gadroSecurityState security;
  gadroArrayState array;
  gadroFromState from;
  gadroNvmState nvm;
  gadroOutputState output;

  void set(const std::string& name, const std::string& text) { gadroSetParameter(name, &store, text); }
  void setBits(const std::string& name, gadroBitBuffer* buffer, bool compressed = false) {
    gadroSetBufferParameter(compressed, &store, name, buffer);
  }
  // The value written to a STAPL file (thrown away) through the STAPL output path; gives its text.
  std::string writeToStapl(const std::string& name) {
    std::string reason;
    output.m_progFile.Open("/dev/null", false, reason);
    gadroWriteFileWithCRC(output, store.at(name));
    output.m_progFile.close();
    return store.at(name).m_text;
  }

  // The STAPL file being written holds the run's images from index first on.
  void fileImagesFrom(std::size_t first) {
    from.m_fromFilePages.clear();
    std::size_t index = 0;
    for (gadroBitBuffer& image : from.m_fromPages)
      if (index++ >= first) from.m_fromFilePages.push_back(&image);
  }

  // The SVF files of the STAPL file being written, as a generation writes them (each on its own
  // thread), without the STAPL file.
  GadroErrorCode::GadroError_t generate() {
    gadroOutputRun run;
    svfInputs inputs;
    readProfile();
    gatherInputs(inputs);
    const std::vector<std::string> suffixes =
        svfFileSuffixes(parameterData.GetDeviceInfo().GetInDeviceName(), security);
    svfFiles files(output.m_outputFileName, suffixes, run);
    gadroThreadPlaces places(static_cast<unsigned>(suffixes.size()));
    if (files.Create(gadroOutputHoldsKeys(security, profile, true))) {
      files.Start(inputs, places);
      files.Finish();
    }
    run.Report();
    return run.Failed() ? GadroErrorCode::eWriteAlgoFileError : GadroErrorCode::eSuccess;
  }

  // The text that one or more operations write, from what the records hold when it starts.
  std::string capture(const std::function<void()>& operations) {
    readProfile();
    gatherInputs(in);
    std::ostringstream text;
    svfTextOut writer(text);
    out = &writer;
    operations();
    writer.Spill();
    out = nullptr;
    return text.str();
  }

  // What the SVF files read, from the records.
  void gatherInputs(svfInputs& inputs) { svfGatherInputs(inputs, &store, profile, security, from, nvm); }

  // The device profile of the configuration a case has set, as a generation reads it.
  void readProfile() { profile = gadroReadDeviceProfile(); }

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

 private:
  svfInputs in;
  svfTextOut* out = nullptr;
};

class SvfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DefResetAll();
    char pattern[] = "/tmp/gadro-svf-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    DefResetAll();
    std::filesystem::remove_all(dir);
  }

  // The text written by the operations.
  std::string Capture(const std::function<void()>& operations) { return svf.capture(operations); }

  SvfRecords svf;
  std::string dir;
};

inline std::vector<std::string> SvfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline int CountLines(const std::string& text, const std::string& line) {
  int count = 0;
  for (const std::string& l : SvfLines(text)) count += l == line ? 1 : 0;
  return count;
}

// The names of the sections in order: a tag opens a section, "halt" closes it, and tags inside an
// open section (the NVM step tags) are not sections.
inline std::vector<std::string> SectionNames(const std::string& text) {
  static const std::string kTag = "! ZLV_TE_TAG ";
  std::vector<std::string> names;
  bool open = false;
  for (const std::string& line : SvfLines(text)) {
    if (line.compare(0, kTag.size(), kTag) != 0) continue;
    const std::string name = line.substr(kTag.size());
    if (name == "halt") {
      open = false;
    } else if (!open) {
      names.push_back(name);
      open = true;
    }
  }
  return names;
}

// The section's text from its tag line through the empty line after its halt line; "" when absent.
inline std::string Section(const std::string& text, const std::string& name) {
  const std::string open = "! ZLV_TE_TAG " + name + "\n";
  std::size_t start = text.compare(0, open.size(), open) == 0 ? 0 : text.find("\n" + open);
  if (start == std::string::npos) return "";
  if (start != 0) ++start;
  const std::string close = "! ZLV_TE_TAG halt\n\n";
  const std::size_t end = text.find(close, start);
  return end == std::string::npos ? text.substr(start) : text.substr(start, end + close.size() - start);
}

// Appends value's low n bits, least significant first: ReadBits of those n bits gives value back.
inline void AppendLsbFirst(gadroBitBuffer& buffer, uint32_t value, int n) {
  for (int k = 0; k < n; ++k) buffer.AppendBit(static_cast<int>((value >> k) & 1u));
}

// The wait-and-poll step as the writer prints it.
inline std::string Wait(const std::string& seconds) {
  return "SIR 8 TDI (84);\n!ZELVO : Poll until this SDR passes\nRUNTEST IDLE " + seconds +
         " SEC;\nSDR 5 TDI (00) TDO (00) MASK (0B);\n";
}

inline const char* kInitAes =
    "! init AES\nSIR 8 TDI (DD);\nSDR 128 TDI (00000000000000000000000000000000);\nRUNTEST IDLE 3 TCK;\n"
    "RUNTEST IDLE 1E-3 SEC;\n";
