// One way for errors: the library names its codes, prints its messages under one prefix, and no
// exception leaves its public interface.
#include <gtest/gtest.h>

#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include <xercesc/util/OutOfMemoryException.hpp>

#include "frame/gadroFault.h"
#include "frame/gadroMessage.h"
#include "gadro/GadroCbeInterface.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroGeneratorInterface.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"
#include "host/YxelSection.h"

namespace {

using namespace GadroErrorCode;

const std::string kFixtures = std::string(GADRO_SOURCE_DIR) + "/tests/frame/fixtures/";
const std::string kMissing = std::string(GADRO_BINARY_DIR) + "/error-record-test-no-such-file";

class Printed {
 public:
  Printed() : m_previous(SysSetPrintSink([this](const std::string& m) { text += m; })) {}
  ~Printed() { SysSetPrintSink(m_previous); }
  std::string text;

 private:
  SysPrintSink m_previous;
};

TEST(ErrorNames, EveryCodeHasItsEnumeratorNameAndAStepOfItsOwn) {
  const std::pair<GadroError_t, const char*> codes[] = {
      {eSuccess, "eSuccess"},
      {eFromMapError, "eFromMapError"},
      {eArrayDataError, "eArrayDataError"},
      {eWriteAlgoFileError, "eWriteAlgoFileError"},
      {eNvmNoAesKey, "eNvmNoAesKey"},
      {eNullParameterData, "eNullParameterData"},
      {eNvmDataError, "eNvmDataError"},
      {eDeviceDataError, "eDeviceDataError"},
      {ePassKeyRequired, "ePassKeyRequired"},
      {eTemplateParseError, "eTemplateParseError"},
      {eExitCodeError, "eExitCodeError"},
      {eParameterError, "eParameterError"},
      {eSetParameterError, "eSetParameterError"},
      {eHeaderParameterError, "eHeaderParameterError"},
      {eSecurityParameterError, "eSecurityParameterError"},
      {eDeviceKeyError, "eDeviceKeyError"},
      {eOutOfMemory, "eOutOfMemory"},
      {eInternalError, "eInternalError"},
  };
  std::set<std::string> steps;
  for (const auto& [code, name] : codes) {
    EXPECT_STREQ(GadroErrorName(code), name) << static_cast<int>(code);
    if (code != eSuccess) {
      EXPECT_TRUE(steps.insert(GadroErrorStep(code)).second) << name << ": a step shared";
    }
  }
  EXPECT_STREQ(GadroErrorStep(eArrayDataError), "reading the core data file");
  EXPECT_STREQ(GadroErrorStep(eSuccess), "generating the programming files");
  for (const int unused : {5, 8, 20, -1}) {
    EXPECT_STREQ(GadroErrorName(static_cast<GadroError_t>(unused)), "unknown") << unused;
    EXPECT_STREQ(GadroErrorStep(static_cast<GadroError_t>(unused)), "generating the programming files") << unused;
  }
}

// What a fault becomes at the public interface: its code, and its message under the prefix.
TEST(ErrorMessages, EachPrintIsItsExactTextAndASinkThatThrowsLosesOnlyTheMessage) {
  const struct {
    const char* name;
    void (*print)();
    const char* text;
  } cases[] = {
      {"prefixed", [] { gadroPrintError("file %s, line %d\n", "a.dat", 7); }, "gadro ERROR: file a.dat, line 7\n"},
      {"device data", [] { gadroPrintDdfError("loadAlgoTemplate"); }, "gadroDdf ERROR in loadAlgoTemplate\n"},
      {"key seeds", [] { gadroPrintPrgIntValueUnset(); }, "ERROR: PRG_INT_VALUE def variable is not set.\n"},
      {"kept for later", [] { gadroPrintErrorText(gadroErrorText("cannot write x.stp\n")); },
       "gadro ERROR: cannot write x.stp\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Printed printed;
      c.print();
      EXPECT_EQ(printed.text, c.text);
    }
    const SysPrintSink previous = SysSetPrintSink([](const std::string&) { throw std::runtime_error("sink down"); });
    EXPECT_NO_THROW(c.print());
    SysSetPrintSink(previous);
  }
}

TEST(ErrorFaults, EachKindOfExceptionBecomesItsCodeAndMessage) {
  struct Case {
    const char* name;
    void (*raise)();
    GadroError_t code;
    const char* message;
  };
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, eOutOfMemory, "gadro ERROR: out of memory\n"},
      {"parser out of memory", [] { throw xercesc::OutOfMemoryException(); }, eOutOfMemory,
       "gadro ERROR: out of memory\n"},
      {"out_of_range", [] { throw std::out_of_range("index 3"); }, eInternalError,
       "gadro ERROR: a fault inside the library: index 3\n"},
      {"a bool", [] { throw false; }, eInternalError, "gadro ERROR: a fault inside the library\n"},
      {"a code", [] { throw eSetParameterError; }, eInternalError, "gadro ERROR: a fault inside the library\n"},
  };
  for (const Case& c : cases) {
    Printed printed;
    GadroError_t code = eSuccess;
    try {
      c.raise();
    } catch (...) {
      code = gadroReportFault();
    }
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(printed.text, c.message) << c.name;

    Printed again;
    EXPECT_EQ(gadroNoThrow(-1, [&] { c.raise(); return 1; }), -1) << c.name;
    EXPECT_EQ(again.text, c.message) << c.name;
  }
  Printed none;
  EXPECT_EQ(gadroNoThrow(-1, [] { return 7; }), 7);
  EXPECT_EQ(none.text, "");
}

class FailingRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    DefResetAll();
    YxelKill();
  }
  void TearDown() override {
    DefResetAll();
    YxelKill();
  }
};

// Failing single-device runs through the facade: the result names the step, no exception leaves,
// and every line printed carries the prefix or is one of the two fixed texts.
TEST_F(FailingRuns, TheGeneratorFacadeReturnsTheFailureAndPrintsUnderOnePrefix) {
  struct Case {
    const char* name;
    bool deviceData;
    bool singleKeyWithoutSeeds;
    bool missingFromMap;
    bool missingCore;
    GadroError_t expected;
  };
  const Case cases[] = {
      {"no device data", false, false, false, false, eDeviceDataError},
      {"single key without seeds", true, true, false, false, eDeviceKeyError},
      {"FROM map", true, false, true, false, eFromMapError},
      {"core data", true, false, false, true, eArrayDataError},
  };
  for (const Case& c : cases) {
    DefResetAll();
    YxelKill();
    if (c.deviceData) {
      DefSetVariable("DEVICE_DATA_FILE", kFixtures + "device.ddf");
      DefSetVariable("ZELVO_SW_ROOTDIR", "/root");
    } else {
      DefSetVariable("DEVICE_DATA_FILE", kMissing + ".ddf");
    }
    if (c.singleKeyWithoutSeeds) {
      DefSetOption("CORE_INSTANTIATION", true);
      DefSetOption("SINGLE_KEY_ARM_DEVICE", true);
    }
    GadroParameterData record;
    if (c.missingFromMap) record.m_fromFeature = GadroFeatureFrom(false, kMissing + ".xml", 1);
    if (c.missingCore) record.m_coreFeature = GadroFeatureFpga(false, kMissing + ".dat");
    Printed printed;
    GadroGeneratorInterface facade;
    GadroError_t result = eSuccess;
    EXPECT_NO_THROW(result = facade.GenerateProgramFile(&record)) << c.name;
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_FALSE(printed.text.empty()) << c.name << ": a failure says why";
    std::istringstream lines(printed.text);
    for (std::string line; std::getline(lines, line);) {
      const bool prefixed = line.rfind("gadro ERROR: ", 0) == 0 || line.rfind("gadroDdf ERROR in load", 0) == 0 ||
                            line == "ERROR: PRG_INT_VALUE def variable is not set." ||
                            line.rfind("ERROR: /", 0) == 0;  // the host layer names the file first
      EXPECT_TRUE(prefixed) << c.name << ": " << line;
    }
  }
}

// The chain facade's members report a failure by their result, never by an exception.
TEST_F(FailingRuns, TheChainFacadeReturnsFailures) {
  GadroCbeInterface facade;
  const std::string missing = kMissing + ".xml";
  EXPECT_NO_THROW(EXPECT_FALSE(facade.ReadXMLfile(nullptr)));
  EXPECT_NO_THROW(EXPECT_FALSE(facade.AddCbeNvmModuleData(2, 0, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                                           nullptr, 0, nullptr, 0, nullptr, 0, "nvm0")))
      << "the module table was never set up";
  EXPECT_NO_THROW(EXPECT_FALSE(facade.DoFromRegionTranslation(4)));
  facade.OpenProgFile(nullptr);
  Printed printed;
  EXPECT_NO_THROW(EXPECT_FALSE(facade.WriteCbeStaplFileForNotes(missing, 1)));
  EXPECT_NO_THROW(EXPECT_FALSE(facade.WriteCbeStaplFileForCRC(missing, 1)));
  EXPECT_EQ(facade.CloseProgFile(), 1);
}

}  // namespace
