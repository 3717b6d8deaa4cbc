// Generations on several threads at once, as a design tool runs them: each thread generates one
// sample design after another, each thread with a configuration of its own, and every file it
// writes must be byte for byte the file of the same design generated alone. Built with
// ThreadSanitizer in CI, where a race is a failure even when the bytes come out right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ReadWholeFile.h"
#include "gadro/GadroGeneratorInterface.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"
#include "host/YxelSection.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(GADRO_SOURCE_DIR) / "examples";
const fs::path kBundle = kExamples / "devicedata";
const fs::path kOut = fs::path(GADRO_BINARY_DIR) / "tests" / "frame" / "threads";

struct NvmInstance {
  const char* file;
  const char* instance;
  int module;
  bool encrypt;
};

// Sample designs of examples/designs that differ where a shared state would mix them up: dies and
// their device data, packages, the KORVAS boundary-scan data, FROM maps split over files, NVM
// modules, keys and the single-key device key.
struct Design {
  const char* name;
  const char* die;
  const char* package;
  const char* usercode;
  const char* core;
  bool encryptCore;
  const char* fromMap;
  unsigned pagesPerFile;
  std::vector<NvmInstance> nvm;
  bool securedDevice;
  unsigned lockBits;
  bool passKey;
  bool aesKey;
  std::vector<std::pair<const char*, const char*>> variables;
};

const std::vector<Design>& Designs() {
  static const std::vector<Design> designs = {
      {"small", "KQ4T2F6", "VQ100", "0000C0DE", "small/small.dat", false, nullptr, 1, {}, false, 0, false, false,
       {{"PRG_BSR_SET_IO", "Z"}, {"SPEED", "STD"}, {"TEMPR", "COM"}}},
      {"nvm", "KQ4T2F6", "FG144", "0000BEEF", "nvm/nvm.dat", false, nullptr, 1,
       {{"nvm/nvm0.nvm", "u_nvm_plain", 0, false}, {"nvm/nvm1.nvm", "u_nvm_secret", 1, true}}, true, 0, false, true,
       {}},
      {"secured", "KQ4T2F6", "VQ100", "5EC00001", "secured/secured.dat", true, nullptr, 1, {}, true, 0x5A5, true,
       true, {}},
      {"from", "KQ4T2F6", "TQ144", "F0000001", "from/from_core.dat", false, "from/from.xml", 2, {}, false, 0, false,
       false, {}},
      {"korvas", "KV6T4F7", "FG484", "00000AD0", "korvas/korvas.dat", false, nullptr, 1, {}, false, 0x801001, false,
       false, {{"PRG_BSR_SET_IO", "1"}}},
      {"single_key_arm", "M1KS4T2F6", "FG256", "A0000001", "single_key_arm/arm.dat", false, nullptr, 1, {}, false, 0,
       false, false, {}},
  };
  return designs;
}

// The one key line of a sample key file.
std::string KeyText(const char* file) {
  const std::string text = ReadWholeFile(kExamples / "designs" / "keys" / file);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (!line.empty() && line[0] != '#') return line;
    at = end + 1;
  }
  return std::string();
}

// The host configuration of the design's device on the calling thread, as the gadro command
// loads it.
bool Configure(const Design& design, std::string& error) {
  DefResetAll();
  if (!DefLoadSettingsFile((kBundle / "dies" / (std::string(design.die) + ".settings")).string(), error)) return false;
  DefSetVariable("ZELVO_SW_ROOTDIR", kBundle.string());
  DefSetVariable("PACKAGE", design.package);
  for (const auto& variable : design.variables) DefSetVariable(variable.first, variable.second);
  DefSetOption("SVF", true);
  DefSetOption("VERIFICATION", true);
  return true;
}

GadroParameterData Record(const Design& design, const fs::path& output) {
  const fs::path designs = kExamples / "designs";
  GadroParameterData data;
  data.m_deviceInfo.m_programName = "gadro";
  data.m_deviceInfo.m_programVersion = "8.4";
  data.m_deviceInfo.m_inFamilyName = std::string(design.die) == "KV6T4F7" ? "KORVAS" : "ORVANE";
  data.m_deviceInfo.m_inDeviceName = design.die;
  data.m_deviceInfo.m_inPackageName = design.package;
  data.m_deviceInfo.m_designName = design.name;
  data.m_deviceInfo.m_usercode = design.usercode;
  data.m_lockId = design.lockBits;
  data.m_outputFileName = output.string();
  data.m_programSecuredDev = design.securedDevice;
  if (design.passKey) data.m_passCode = KeyText("pass.key");
  if (design.aesKey) data.m_aesCode = KeyText("aes.key");
  data.m_coreFeature = GadroFeatureFpga(design.encryptCore, (designs / design.core).string());
  if (design.fromMap != nullptr) {
    data.m_fromFeature = GadroFeatureFrom(false, (designs / design.fromMap).string(), design.pagesPerFile);
  }
  for (const NvmInstance& nvm : design.nvm) {
    data.m_nvmFeatures.emplace_back(nvm.encrypt, (designs / nvm.file).string(), nvm.instance, nvm.module);
  }
  return data;
}

using Files = std::map<std::string, std::string>;  // file name to content

// Generates the design into an empty folder under the calling thread's configuration; gives the
// files written, or an error text.
Files Generate(const Design& design, const fs::path& folder, std::string& error) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const GadroParameterData data = Record(design, folder / (std::string(design.name) + ".stp"));
  GadroGeneratorInterface generator;
  const GadroErrorCode::GadroError_t result = generator.GenerateProgramFile(&data);
  if (result != GadroErrorCode::eSuccess) {
    error = std::string(design.name) + ": GadroError_t " + std::to_string(static_cast<int>(result));
    return {};
  }
  Files files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadWholeFile(entry.path());
  }
  return files;
}

class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The header date is fixed, so that runs made at different times write the same bytes.
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    DefResetAll();
    YxelKill();
    // The library's messages of all threads end up here; none is expected.
    m_previousSink = SysSetPrintSink([this](const std::string& message) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_printed += message;
    });
  }
  void TearDown() override {
    SysSetPrintSink(m_previousSink);
    DefResetAll();
    YxelKill();
  }

  // Generates the designs one after the other (configuring each when ownConfigurations), then
  // runs kThreads threads of kRounds generations each, every thread walking the designs from
  // another start so that different designs overlap. Gives the faults found.
  std::vector<std::string> RunAloneThenAtOnce(const std::vector<Design>& designs, bool ownConfigurations) {
    // The tests run in parallel: each writes into a folder of its own.
    const fs::path out = kOut / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::vector<std::string> faults;
    std::vector<Files> expected;
    {
      const std::unique_ptr<DefThreadConfiguration> configuration(ownConfigurations ? new DefThreadConfiguration : nullptr);
      for (const Design& design : designs) {
        std::string error;
        if (ownConfigurations && !Configure(design, error)) return {error};
        expected.push_back(Generate(design, out / "alone" / design.name, error));
        if (!error.empty() || expected.back().empty()) return {std::string(design.name) + " alone: " + error};
      }
    }
    constexpr int kThreads = 6;
    constexpr int kRounds = 12;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
      workers.emplace_back([&, t] {
        const std::unique_ptr<DefThreadConfiguration> configuration(ownConfigurations ? new DefThreadConfiguration : nullptr);
        for (int round = 0; round < kRounds; ++round) {
          const std::size_t index = static_cast<std::size_t>(t + round) % designs.size();
          std::string error;
          Files files;
          if (!ownConfigurations || Configure(designs[index], error)) {
            files = Generate(designs[index], out / ("thread" + std::to_string(t)), error);
          }
          if (error.empty() && files != expected[index]) error = "the files differ from those written alone";
          if (!error.empty()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            faults.push_back("thread " + std::to_string(t) + ", round " + std::to_string(round) + ", " +
                             designs[index].name + ": " + error);
          }
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    return faults;
  }

  std::mutex m_mutex;
  std::string m_printed;
  SysPrintSink m_previousSink;
};

}  // namespace

// A design tool generating for several devices at once: each thread holds the configuration of
// the device it generates for.
TEST_F(Threads, ConcurrentGenerationsForDifferentDevicesWriteTheFilesOfGenerationsAlone) {
  const std::vector<std::string> faults = RunAloneThenAtOnce(Designs(), true);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
  EXPECT_EQ(m_printed, "");
}

// Designs of one die and package under the process's one configuration, as a host that keeps its
// configuration for the process generates them.
TEST_F(Threads, ConcurrentGenerationsUnderTheProcessConfigurationWriteTheFilesOfGenerationsAlone) {
  std::vector<Design> designs;
  for (const Design& design : Designs()) {
    if (std::string(design.die) == "KQ4T2F6" && std::string(design.package) == "VQ100") designs.push_back(design);
  }
  ASSERT_EQ(designs.size(), 2u);
  std::string error;
  ASSERT_TRUE(Configure(designs.front(), error)) << error;
  const std::vector<std::string> faults = RunAloneThenAtOnce(designs, false);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
  EXPECT_EQ(m_printed, "");
}
