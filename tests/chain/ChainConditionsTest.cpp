// Chain node conditions: each case is one element's attributes against a store and its flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ChainTestSupport.h"
#include "chain/ChainConditions.h"
#include "chain/ChainNvm.h"
#include "host/DefConfig.h"
#include "template/rpParameter.h"
#include "xml/gadroDOMDoc.h"

namespace {
enum Flag { kSecHeader, kCore, kFrom, kEncCore, kEncFrom, kDmk, kPassCode };

// The chain condition test of a node: the conditions against the facts of the chain, the store and
// the flags, given in the order of the enum above.
bool Skip(const gadroChainState& chain, xercesc::DOMNode* node, gadroDOMDoc& document, ParameterMap* store,
          const bool (&flags)[7]) {
  const CbeFlags given{flags[kSecHeader], flags[kCore],    flags[kFrom],    flags[kEncCore],
                       flags[kEncFrom],   flags[kDmk],     flags[kPassCode]};
  return gadroConditionsSkip(node, document, gadroCbeFacts(chain, store, given, false));
}

// The text value as the chain builder puts it into a store.
void Put(ParameterMap& store, const char* name, const char* text) {
  store.insert_or_assign(name, rpParameter(text));
}

struct Case {
  const char* attributes;
  std::vector<std::pair<const char*, const char*>> store;
  std::vector<Flag> flags;
  int deviceIndex;
  bool skip;
};

const Case kCases[] = {
    {"", {}, {}, -1, false},
    {"ENCRYPT=\"ON\"", {}, {}, -1, false},
    {"WRITE=\"CORE\"", {}, {}, -1, true},
    {"WRITE=\"CORE\"", {}, {kCore}, -1, false},
    {"WRITE=\"CORE\" ENCRYPT=\"ON\"", {}, {kCore}, -1, true},
    {"WRITE=\"CORE\" ENCRYPT=\"OFF\"", {}, {kCore, kEncCore}, -1, true},
    {"WRITE=\"FROM\" ENCRYPT=\"ON\"", {}, {kFrom, kEncFrom}, -1, false},
    {"WRITE=\"FROM\" SERIAL_FROM=\"TRUE\"", {}, {kFrom}, -1, true},
    {"WRITE=\"FROM\" SERIAL_FROM=\"FALSE\"", {}, {kFrom}, -1, false},
    {"WRITE=\"XFXC\"", {}, {}, -1, true},
    {"WRITE=\"XFXC\"", {}, {kFrom}, -1, false},
    {"WRITE=\"SILSIG\"", {{"usercode", "00000000"}}, {}, -1, true},
    {"WRITE=\"SILSIG\"", {{"usercode", "0000ABCD"}}, {}, -1, false},
    {"WRITE=\"SILSIG\"", {}, {kSecHeader}, -1, true},
    {"CBEDATA=\"FALSE\"", {}, {}, -1, true},
    {"CBEDATA=\"TRUE\"", {}, {}, -1, false},
    {"DEBUG=\"ON\"", {}, {kCore, kFrom}, -1, true},
    {"SKIP=\"SECON\"", {}, {kSecHeader}, -1, true},
    {"SKIP=\"SECON\" ENCRYPT=\"ON\"", {}, {}, -1, true},
    {"SKIP=\"SECON\" ENCRYPT=\"ON\"", {{"KDATA", "$00"}}, {}, -1, false},
    {"SKIP=\"SECONLY\"", {}, {kDmk, kPassCode}, -1, true},
    {"SKIP=\"SECONLY\"", {}, {kCore}, -1, false},
    {"SKIP=\"NONFIRST\"", {}, {}, 4, false},
    {"SKIP=\"NONFIRST\"", {}, {}, 5, true},
    {"SEC=\"MATCH\"", {}, {kSecHeader}, -1, true},
    {"SEC=\"MATCH\"", {}, {kPassCode}, -1, false},
    {"SEC=\"WRITE\" ENCRYPT=\"ON\"", {}, {kSecHeader}, -1, true},
    {"SEC=\"WRITE\" ENCRYPT=\"ON\"", {{"DMK", "$00"}}, {kSecHeader}, -1, false},
    {"DEVICES=\"DA DB\"", {{"DeviceIntName", "DB"}}, {}, -1, false},
    {"DEVICES=\"DA DB\"", {{"DeviceIntName", "DC"}}, {}, -1, true},
    {"DEVICES=\"DA DB\"", {}, {}, -1, false},
    {"DEF=\"PRG_BSR_SET_IO_=skipon_SAMPLE\"", {{"DefVarPRG_BSR_SET_IO", "SAMPLE"}}, {}, -1, true},
    {"DEF=\"PRG_BSR_SET_IO_=skipon_SAMPLE\"", {}, {}, -1, false},
    {"DEF=\"PRG_BSR_SET_IO_=includeon_SAMPLE\"", {{"DefVarPRG_BSR_SET_IO", "EXTEST"}}, {}, -1, true},
    {"DEF=\"PRG_BSR_SET_IO_=includeon_SAMPLE\"", {}, {}, -1, false},
    {"DEF=\"DUAL_KEY_SUPPORT_include\"", {}, {}, -1, true},
    {"DEF=\"DUAL_KEY_SUPPORT_include\"", {{"DUAL_KEY_SUPPORT", ""}}, {}, -1, false},
    {"DEF=\"DUAL_KEY_SUPPORT_skip\"", {{"DUAL_KEY_SUPPORT", ""}}, {}, -1, true},
    {"DEF=\"DUAL_KEY_SUPPORT_include=DKCORESECNOPASSKEY\"", {{"DUAL_KEY_SUPPORT", "DKPASSKEYORNOCORESEC"}}, {}, -1,
     true},
    {"DEF=\"DUAL_KEY_SUPPORT_include=DKPASSKEYORNOCORESEC\"", {{"DUAL_KEY_SUPPORT", "DKPASSKEYORNOCORESEC"}}, {},
     -1, false},
    {"DEF=\"CHECKING_PACKAGE_TYPE\"", {}, {}, -1, false},
    // NVM: device 2 has plain data, device 3 has none, and the chain as a whole has plain data only.
    {"WRITE=\"NVM\" ENCRYPT=\"OFF\"", {}, {}, 2, false},
    {"WRITE=\"NVM\" ENCRYPT=\"ON\"", {}, {}, 2, true},
    {"WRITE=\"NVM\"", {}, {}, 3, true},
    {"WRITE=\"NVM\" ENCRYPT=\"OFF\"", {}, {}, -1, false},
    {"WRITE=\"NVM\" ENCRYPT=\"ON\"", {}, {}, -1, true},
};
}  // namespace

TEST(ChainConditions, EachAttributeAgainstStoreAndFlags) {
  const std::string path = std::string(GADRO_BINARY_DIR) + "/chain_conditions.xml";
  {
    std::ofstream xml(path);
    xml << "<algo>\n";
    for (const Case& c : kCases) xml << "  <e " << c.attributes << "/>\n";
    xml << "</algo>\n";
  }
  DefResetAll();
  gadroChainState chain;
  chain.m_firstTargetDevId = 4;
  ASSERT_TRUE(InitCbeNvmModuleDatas(chain, 3));
  ASSERT_TRUE(AddCbeNvmModuleData(chain, 2, PlainModule(0, 1, "00", 8, "n")));

  gadroDOMDoc document(path, true, kGadroValAuto, "", nullptr);
  std::vector<xercesc::DOMNode*> nodes = document.GetNodeList("e");
  ASSERT_EQ(nodes.size(), std::size(kCases));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Case& c = kCases[i];
    ParameterMap store;
    for (const auto& value : c.store) Put(store, value.first, value.second);
    bool flags[7] = {};
    for (Flag f : c.flags) flags[f] = true;
    chain.m_cbeDeviceIndex = c.deviceIndex;
    EXPECT_EQ(Skip(chain, nodes[i], document, &store, flags), c.skip) << "<e " << c.attributes << "/>";
  }
}

TEST(ChainConditions, PackageChecksFollowTheConfiguration) {
  const std::string path = std::string(GADRO_BINARY_DIR) + "/chain_conditions_def.xml";
  {
    std::ofstream xml(path);
    xml << "<algo><e DEF=\"CHECKING_PACKAGE_TYPE\"/><e DEF=\"PRG_VERIFY_PACKAGE\"/></algo>\n";
  }
  const gadroChainState chain;
  gadroDOMDoc document(path, true, kGadroValAuto, "", nullptr);
  std::vector<xercesc::DOMNode*> nodes = document.GetNodeList("e");
  ASSERT_EQ(nodes.size(), 2u);
  ParameterMap store;
  const bool flags[7] = {};
  DefResetAll();
  EXPECT_FALSE(Skip(chain, nodes[0], document, &store, flags));
  EXPECT_FALSE(Skip(chain, nodes[1], document, &store, flags));
  DefSetVariable("CHECKING_PACKAGE_TYPE", "0");
  DefSetVariable("PRG_VERIFY_PACKAGE", "0");
  EXPECT_TRUE(Skip(chain, nodes[0], document, &store, flags));
  EXPECT_TRUE(Skip(chain, nodes[1], document, &store, flags));
  DefResetAll();
}
