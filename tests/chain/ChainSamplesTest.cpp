// The sample chains through `gadro chain`, against the reviewed expected files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ReadWholeFile.h"
#include "X25Crc.h"
#include "RunCommand.h"
#include "StaplSemantics.h"
#include "StaplStructure.h"

namespace {
const std::string kSource = GADRO_SOURCE_DIR;
const std::string kTool = std::string(GADRO_BINARY_DIR) + "/tools/gadro";

// Target ID of each device in chain order (TDI first) of a sample chain.
const std::map<std::string, std::vector<int>> kChainOrders = {
    {"three-dies", {1, 2, 3}}, {"nvm-second", {1, 2}}, {"from-middle", {7, 4, 12}}, {"secured-second", {1, 2}}};

// Every procedure of a device opens with the padding that puts the other devices in BYPASS:
// 8 instruction bits and 1 data bit per device, PRE for those nearer TDO, POST for those nearer TDI.
::testing::AssertionResult DevicePaddingIsRight(const std::string& file, const std::vector<int>& order) {
  const std::vector<std::string> statements = staplcheck::Statements(file);
  int checked = 0;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const std::vector<std::string> words = staplcheck::Words(statements[i]);
    if (words.size() < 2 || words[0] != "PROCEDURE" || words[1] == "DO_EXIT") continue;
    std::size_t position = order.size();
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::string suffix = "_DEV" + std::to_string(order[k]);
      const std::string& name = words[1];
      if (name.find(suffix) != std::string::npos &&
          (name.size() == name.find(suffix) + suffix.size() || name[name.find(suffix) + suffix.size()] == '_')) {
        position = k;
      }
    }
    if (position == order.size()) return ::testing::AssertionFailure() << words[1] << " names no chain device";
    const int after = static_cast<int>(order.size() - 1 - position);
    const int before = static_cast<int>(position);
    const std::vector<std::string> expected = {"PREIR " + std::to_string(8 * after), "POSTIR " + std::to_string(8 * before),
                                               "PREDR " + std::to_string(after), "POSTDR " + std::to_string(before)};
    for (std::size_t p = 0; p < expected.size(); ++p) {
      if (i + 1 + p >= statements.size() || statements[i + 1 + p] != expected[p]) {
        return ::testing::AssertionFailure() << words[1] << ": statement " << p + 1 << " is \""
                                             << (i + 1 + p < statements.size() ? statements[i + 1 + p] : "")
                                             << "\", expected \"" << expected[p] << "\"";
      }
    }
    ++checked;
  }
  if (checked == 0) return ::testing::AssertionFailure() << "no device procedures";
  return ::testing::AssertionSuccess();
}

void CheckChainFile(const std::string& name, const std::string& file) {
  ASSERT_FALSE(file.empty()) << name;
  EXPECT_TRUE(CrcStatementMatches(file)) << name;
  EXPECT_EQ(staplcheck::Check(file), "") << name;
  const std::set<int> codes =
      staplcheck::TemplateExitCodes(ReadWholeFile(kSource + "/examples/devicedata/templates/chain.xml"));
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(staplcheck::CheckSemantics(file, codes), "") << name;
  EXPECT_TRUE(DevicePaddingIsRight(file, kChainOrders.at(name))) << name;
}
}  // namespace

TEST(ChainSamples, ExpectedFilesAreWellFormedChainPrograms) {
  for (const auto& [name, order] : kChainOrders) {
    CheckChainFile(name, ReadWholeFile(kSource + "/tests/chain/expected/" + name + ".stp"));
  }
}

TEST(ChainSamples, SampleChainsMatchTheirExpectedFiles) {
  if (!std::filesystem::exists(kTool)) GTEST_SKIP() << "the gadro program is not built";
  const std::string work = std::string(GADRO_BINARY_DIR) + "/chain_samples";
  std::filesystem::remove_all(work);
  for (const auto& [name, order] : kChainOrders) {
    const std::string output = work + "/" + name + ".stp";
    const std::string chain = kSource + "/examples/chains/" + name + ".toml";
    const CommandResult result =
        RunGadro("chain " + Quote(chain) + " -o " + Quote(output), "SOURCE_DATE_EPOCH=1700000000");
    ASSERT_EQ(result.exitCode, 0) << name << ": " << result.out;
    const std::string written = ReadWholeFile(output);
    EXPECT_EQ(written, ReadWholeFile(kSource + "/tests/chain/expected/" + name + ".stp")) << name;
    CheckChainFile(name, written);
  }
}

TEST(ChainSamples, StructureCheckCatchesTheFaultsOfAChainFile) {
  // The checker must see what the old chain template got wrong; each case breaks one rule.
  const std::string good =
      "NOTE \"X\" \"1\";\nACTION P = DO_A_DEV1;\nDATA D_DEV1;\n BOOLEAN Buff128_DEV1[128];\nENDDATA;\n"
      "PROCEDURE DO_A_DEV1 USES D_DEV1;\n PREIR 0;\n POSTIR 0;\n PREDR 0;\n POSTDR 0;\nENDPROC;\nCRC 0000;\n";
  ASSERT_EQ(staplcheck::Check(good), "");
  ASSERT_TRUE(DevicePaddingIsRight(good, {1}));
  const struct {
    const char* name;
    std::string from, to;
    bool structural;  // else a padding fault
  } faults[] = {
      {"undeclared data block", "USES D_DEV1", "USES FROM_DEV1", true},
      {"undefined procedure", "= DO_A_DEV1", "= DO_B_DEV1", true},
      {"unresolved parameter", "BOOLEAN Buff128_DEV1[128]", "BOOLEAN Buff128_DEV1[?FromSize?]", true},
      {"padding missing", " PREIR 0;\n", "", false},
      {"padding of another position", "POSTIR 0", "POSTIR 8", false},
  };
  for (const auto& fault : faults) {
    std::string text = good;
    text.replace(text.find(fault.from), fault.from.size(), fault.to);
    if (fault.structural) {
      EXPECT_NE(staplcheck::Check(text), "") << fault.name;
    } else {
      EXPECT_FALSE(DevicePaddingIsRight(text, {1})) << fault.name;
    }
  }
}
