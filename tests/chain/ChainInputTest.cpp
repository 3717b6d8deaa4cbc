// `gadro chain` writes a chain that runs, or fails with a message: a device without a template
// takes the bundle's chain template, and FROM content is programmed through regions only, with
// their values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "ScratchFolder.h"
#include "StaplPlayer.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = GADRO_SOURCE_DIR;
const std::string kBundle = kSource + "/examples/devicedata";
const std::string kSmallCore = kSource + "/examples/designs/small/small.dat";

class InputFolder : public ScratchFolder {
 public:
  explicit InputFolder(const std::string& name)
      : ScratchFolder(fs::path(GADRO_BINARY_DIR) / "tests" / "chain_input" / name) {}

  // A chain of the given [[device]] tables on the sample bundle; the output is out.stp.
  std::string Chain(const std::string& devices, const std::string& bundle = kBundle) const {
    return Write("chain.toml", "bundle = \"" + bundle + "\"\noutput = \"out.stp\"\n" + devices);
  }
  CommandResult Run() const { return RunGadro("chain " + Quote(File("chain.toml")), "SOURCE_DATE_EPOCH=1700000000"); }
};

// An inline device of the small die: its target ID, further chain keys, further design tables.
std::string Device(int targetId, const std::string& keys = "", const std::string& tables = "") {
  return "[[device]]\ntarget_id = " + std::to_string(targetId) + "\n" + keys +
         "[device.device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"VQ100\"\n" + tables;
}

const std::string kCore = "[device.core]\nfile = \"" + kSmallCore + "\"\n";
const std::string kSerial = "{ name = \"Serial\", start_page = 0, start_word = 3, end_page = 0, end_word = 0";

// The refusals of our STAPL player, one per line; empty when it loads the program.
std::string Refusals(const std::string& text) {
  std::vector<stapl::Diagnostic> diagnostics;
  const auto program = stapl::Load(text, "chain.stp", diagnostics);
  std::string listed;
  for (const stapl::Diagnostic& d : diagnostics) listed += d.ToString() + "\n";
  return program ? listed : "refused:\n" + listed;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(ChainInput, DevicesWithoutATemplateTakeTheBundlesChainTemplate) {
  InputFolder folder("default_template");
  folder.Chain(Device(1, "", kCore) + Device(2, "", kCore));
  const CommandResult run = folder.Run();
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::string written = ReadWholeFile(folder.File("out.stp"));
  EXPECT_EQ(Refusals(written), "");
  EXPECT_EQ(written.find('?'), std::string::npos) << "an unresolved parameter";
  EXPECT_EQ(Count(written, "NOTE \"CREATOR\" \"gadro chain\";"), 1u);
  for (const char* block : {"DATA CHAIN_DATA_DEV1;", "DATA CHAIN_DATA_DEV2;", "PROCEDURE DO_PROGRAM_DEV2 "})
    EXPECT_EQ(Count(written, block), 1u) << block;

  // The same chain naming the bundle's template writes the same file.
  const std::string named = "template = \"" + kBundle + "/templates/chain.xml\"\n";
  folder.Chain(Device(1, named, kCore) + Device(2, named, kCore));
  ASSERT_EQ(folder.Run().exitCode, 0);
  EXPECT_EQ(ReadWholeFile(folder.File("out.stp")), written);
}

TEST(ChainInput, ABundleWithoutAChainTemplateNeedsTheTemplateKey) {
  InputFolder folder("no_chain_template");
  // The sample bundle without templates/chain.xml.
  const fs::path bundle = folder.Folder() / "bundle";
  fs::create_directories(bundle / "templates");
  for (const char* part : {"dies", "ddf", "geometry"}) fs::create_directory_symlink(kBundle + "/" + part, bundle / part);
  for (const char* file : {"orvane.xml", "orvane_es.xml"})
    fs::create_symlink(kBundle + "/templates/" + file, bundle / "templates" / file);
  folder.Chain(Device(1, "", kCore), bundle.string());
  const CommandResult run = folder.Run();
  EXPECT_EQ(run.exitCode, 2) << run.out;
  EXPECT_NE(run.out.find("gadro chain: device 1 (target ID 1): " + folder.File("chain.toml") +
                         ":3: template: missing, and the bundle holds no chain template " +
                         (bundle / "templates" / "chain.xml").string()),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(fs::exists(folder.File("out.stp")));
}

// A chain programs the FROM regions it is given, and only those.
TEST(ChainInput, FromContentWithoutRegionsIsRefused) {
  const std::string map = "[device.from]\nmap = \"" + kSource + "/examples/designs/from/from.xml\"\n";
  const std::string secured =
      "[device.security]\nsecured_device = true\naes_key_file = \"" + kSource + "/examples/designs/keys/aes.key\"\n";
  const std::string why = "a chain programs the FROM regions of from_region only, and this device gives none";
  struct Case {
    const char* name;
    std::string keys, tables;
    std::string message;  // after "chain.toml:<line>: "; empty: the chain is written
    int line;
  };
  const std::vector<Case> cases = {
      {"FROM map without regions", "", map, "from.map: " + why + " (the FROM map's images are not programmed)", 10},
      {"write_from without regions", "write_from = true\n", "", "write_from: " + why, 5},
      {"FROM map with regions", "from_region = [" + kSerial + " }]\n", map, "", 0},
      // Encrypted FROM data cannot be laid out by the chain program: refused, not left out.
      {"encrypted FROM map", "", map.substr(0, map.size() - 1) + "\nencrypt = true\n" + secured,
       "from.encrypt: a chain cannot program an encrypted FROM: its FROM content is the values of from_region, which "
       "the chain program lays into the pages plain",
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputFolder folder("from");
    folder.Chain(Device(1, c.keys, c.tables));
    const CommandResult run = folder.Run();
    if (c.message.empty()) {
      ASSERT_EQ(run.exitCode, 0) << run.out;
      const std::string written = ReadWholeFile(folder.File("out.stp"));
      EXPECT_EQ(Refusals(written), "");
      EXPECT_EQ(written.find('?'), std::string::npos) << "an unresolved parameter";
      EXPECT_NE(written.find("ACTION PROGRAM_FROM = DO_PROGRAM_FROM_DEV1, DO_EXIT;"), std::string::npos) << written;
      continue;
    }
    EXPECT_EQ(run.exitCode, 2) << run.out;
    const std::string expected = "gadro chain: device 1 (target ID 1): " + folder.File("chain.toml") + ":" +
                                 std::to_string(c.line) + ": " + c.message;
    EXPECT_NE(run.out.find(expected), std::string::npos) << "expected \"" << expected << "\" in\n" << run.out;
    EXPECT_FALSE(fs::exists(folder.File("out.stp")));
  }
}

TEST(ChainInput, RegionValuesBecomeTheRegionsInitialisers) {
  struct Case {
    const char* name;
    std::string value;        // the key's text, empty: no value key
    std::string declaration;  // expected in the chain file; empty: refused with message
    std::string message;
  };
  const std::string wrong = "from_region[0].value: must be 8 hexadecimal digits, the region's 32 bits";
  const std::vector<Case> cases = {
      {"a value", "00c0ffee", "BOOLEAN Serial_DEV3[32] = $00C0FFEE;", ""},
      {"no value: for the programmer to set", "", "BOOLEAN Serial_DEV3[32];", ""},
      {"a digit short", "00C0FFE", "", wrong},
      {"not hexadecimal", "00C0FFEG", "", wrong},
      {"a byte too many", "00C0FFEE00", "", wrong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputFolder folder("values");
    const std::string value = c.value.empty() ? "" : ", value = \"" + c.value + "\"";
    folder.Chain(Device(3, "from_region = [" + kSerial + value + " }]\n"));
    const CommandResult run = folder.Run();
    if (c.declaration.empty()) {
      EXPECT_EQ(run.exitCode, 2) << run.out;
      EXPECT_NE(run.out.find(folder.File("chain.toml") + ":5: " + c.message), std::string::npos) << run.out;
      continue;
    }
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string written = ReadWholeFile(folder.File("out.stp"));
    EXPECT_NE(written.find("    " + c.declaration + "\n"), std::string::npos) << written;
    EXPECT_EQ(Refusals(written), "");
  }
}
