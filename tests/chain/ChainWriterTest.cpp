// The chain writer end to end on a small template: sections per device, chain loops, options,
// "_DEV" suffixes, chain conditions and the CRC over the whole file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ChainTestSupport.h"
#include "GadroWriteAlgoFile.h"
#include "ReadWholeFile.h"
#include "StrictParameterKeys.h"
#include "X25Crc.h"
#include "chain/ChainFrom.h"
#include "chain/ChainNvm.h"
#include "chain/ChainSetup.h"
#include "chain/ChainState.h"
#include "chain/ChainWriter.h"
#include "output/OutputPath.h"
#include "template/StoreLookup.h"
#include "xml/gadroDOMDoc.h"

namespace {
const std::string kTemplate = std::string(GADRO_SOURCE_DIR) + "/tests/chain/fixtures/writer.xml";

using SectionCall = bool (*)(gadroChainState&, const cbeSectionWriterFor&, const std::string&, int);

// The records of a chain file being written, with the chain writer over the chain record, composed
// as the chain facade composes them, without the facade's order check: sections can be asked for
// in any order.
struct ChainUnderTest {
  gadroTemplateState templates;
  gadroDeviceProfile profile;
  gadroSecurityState security;
  gadroArrayState array;
  gadroFromState from;
  gadroNvmState nvm;
  gadroOutputState output;
  GadroParameterData parameterData;
  gadroChainState chain;
  ParameterMap* current = nullptr;

  ChainUnderTest() {
    // The chain store comes first and is current until a device's store is set.
    chain.m_cbeParameterMaps.emplace_back(new ParameterMap);
    current = chain.ChainStore();
    SetCbeUse(chain, current, false, true);
  }
  ~ChainUnderTest() { gadroCloseProgFile(output); }
  ChainUnderTest(const ChainUnderTest&) = delete;
  ChainUnderTest& operator=(const ChainUnderTest&) = delete;

  bool Write(SectionCall section, int targetId) {
    const cbeSectionWriterFor sections = [this](gadroDOMDoc& document) {
      return gadroSectionWriter({templates, profile, current, chain.ChainStore(), security, array, from, nvm, output,
                                 parameterData, false, chain.m_writerHooks.get()},
                                document);
    };
    return section(chain, sections, kTemplate, targetId);
  }
  void OpenProgFile(const std::string& path) { gadroOpenProgFile(output, path.c_str()); }
  void CloseProgFile() { gadroCloseProgFile(output); }
  int OutputFileIOStatus() const { return output.m_progFile.fail() ? 1 : 0; }
};

ParameterMap* AddDevice(ChainUnderTest& c, int id, std::initializer_list<std::pair<const char*, const char*>> values) {
  auto* store = new ParameterMap;
  EXPECT_TRUE(SetMapParameter(c.chain, c.current, store));
  gadroSetParameter("DeviceTargetID", store, std::to_string(id));
  const UnknownParameterKeys templateValues;  // "Value" is the fixture template's own
  for (const auto& value : values) gadroSetParameter(value.first, store, value.second);
  return store;
}

// A chain of three devices (deviceCount null: the chain store lacks the count): 3 and 7 carry core data, 7 also FROM regions and an NVM module.
void FillChain(ChainUnderTest& c, const char* deviceCount) {
  ParameterMap* chain = c.current;
  if (deviceCount != nullptr) gadroSetParameter("ChainDeviceNumbers", chain, deviceCount);
  gadroSetParameter("bCbeChainHasCoreData", chain, "1");
  AddDevice(c, 3, {{"bCbeWriteCore", "1"}, {"Value", "v3"}});
  AddDevice(c, 7, {{"bCbeWriteCore", "1"}, {"bCbeWriteFrom", "1"}, {"Value", "v7"}});
  AddDevice(c, 9, {{"Value", "v9"}});
  ASSERT_TRUE(InitCbeNvmModuleDatas(c.chain, 9));
  ASSERT_TRUE(AddCbeNvmModuleData(c.chain, 7, PlainModule(2, 1, "CAFE", 16, "nvm0")));
  ASSERT_TRUE(SetCbeFromRegionInfo(c.chain, "Key", 7, 0, 3, 0, 3));
  ASSERT_TRUE(SetCbeFromRegionInfo(c.chain, "Serial", 7, 1, 15, 0, 0));
  c.chain.m_firstTargetDevId = 3;
}

std::string OutputPath(const char* name) { return std::string(GADRO_BINARY_DIR) + "/chain_" + name + ".stp"; }
}  // namespace

TEST(ChainWriter, WritesEachDeviceSectionInChainOrder) {
  const std::string path = OutputPath("writer");
  {
    ChainUnderTest c;
    FillChain(c, "3");
    c.OpenProgFile(path);
    ASSERT_TRUE(c.Write(&WriteCbeStaplFileForNotes, 3));
    ASSERT_TRUE(c.Write(&WriteCbeStaplFileForActions, 3));
    for (int id : {3, 7, 9}) ASSERT_TRUE(c.Write(&WriteCbeStaplFileForDatas, id)) << id;
    for (int id : {3, 7, 9}) ASSERT_TRUE(c.Write(&WriteCbeStaplFileForProcedures, id)) << id;
    ASSERT_TRUE(c.Write(&WriteCbeStaplFileForCRC, 3));
    EXPECT_EQ(c.OutputFileIOStatus(), 0);
    c.CloseProgFile();
  }
  const std::string file = ReadWholeFile(path);
  const std::string body =
      "NOTE \"DEVICES\" \"3\";\n"
      "ACTION PROGRAM = P_DEV3 P_DEV7 P_DEV9;\n"
      "ACTION PROGRAM_NVM;\n"
      "DATA D_DEV3 v3;\n"
      "DATA D_DEV7 v7 FROM;\n"
      "DATA F_DEV7;\n"
      "R Key_DEV7 8 _DEV7;\n"
      "R Serial_DEV7 256 _DEV7;\n"
      "DATA N_DEV7_2CAFE;\n"
      "DATA D_DEV9 v9;\n"
      "PROCEDURE FIRST_DEV3;\n"
      "PROCEDURE P_DEV3;\n"
      "PROCEDURE P_DEV7;\n"
      "PROCEDURE P_DEV9;\n";
  ASSERT_EQ(file.substr(0, body.size()), body);
  EXPECT_EQ(file.size(), body.size() + 10) << file.substr(body.size());
  EXPECT_TRUE(CrcStatementMatches(file));
}

TEST(ChainWriter, ChainCountingUnregisteredDevicesFails) {
  ChainUnderTest c;
  FillChain(c, "4");
  c.OpenProgFile(OutputPath("unregistered"));
  EXPECT_FALSE(c.Write(&WriteCbeStaplFileForDatas, 9));
  EXPECT_FALSE(c.Write(&WriteCbeStaplFileForDatas, 12));
  c.CloseProgFile();
}

TEST(ChainWriter, ChainWithoutDeviceCountWritesNoDeviceSection) {
  const std::string path = OutputPath("nocount");
  {
    ChainUnderTest c;
    FillChain(c, nullptr);
    c.OpenProgFile(path);
    EXPECT_TRUE(c.Write(&WriteCbeStaplFileForActions, 3));
    EXPECT_TRUE(c.Write(&WriteCbeStaplFileForDatas, 3));
    c.CloseProgFile();
  }
  EXPECT_EQ(ReadWholeFile(path), "ACTION PROGRAM =;\nACTION PROGRAM_NVM;\n");
}

// The actions serve the whole chain whichever device the facade names with them: an action for NVM
// data goes out when any device carries some (here device 7, the second), and never otherwise.
TEST(ChainWriter, ActionsAreDecidedForTheWholeChain) {
  for (const int named : {3, 7, 9}) {
    SCOPED_TRACE("actions written for target ID " + std::to_string(named));
    const std::string path = OutputPath("actions");
    {
      ChainUnderTest c;
        FillChain(c, "3");
      c.OpenProgFile(path);
      ASSERT_TRUE(c.Write(&WriteCbeStaplFileForActions, named));
      c.CloseProgFile();
    }
    EXPECT_EQ(ReadWholeFile(path), "ACTION PROGRAM = P_DEV3 P_DEV7 P_DEV9;\nACTION PROGRAM_NVM;\n");
  }
  const std::string path = OutputPath("actions_no_nvm");
  {
    ChainUnderTest c;
    gadroSetParameter("ChainDeviceNumbers", c.current, "1");
    AddDevice(c, 3, {});
    ASSERT_TRUE(InitCbeNvmModuleDatas(c.chain, 3));
    c.OpenProgFile(path);
    ASSERT_TRUE(c.Write(&WriteCbeStaplFileForActions, 3));
    c.CloseProgFile();
  }
  EXPECT_EQ(ReadWholeFile(path), "");
}

