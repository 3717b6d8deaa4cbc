/*
 * Checks how gadroNodeWriter turns the section elements of a template into output text. Each test
 * fills the records inherited from NodeWriterRecords, such as file pages, regions, keys and NVM
 * modules, and then calls Write, which parses a small body, runs the writer on the elements of one
 * tag and returns the captured text. Much of the behaviour tested is repetition: certain param
 * tags make a whole section appear once per page or region.
 */
#include "TemplateTestSupport.h"

using namespace template_test;

namespace {

class NodeWriter : public ::testing::Test, protected NodeWriterRecords {
 protected:
  void SetUp() override { DefResetAll(); }
  void TearDown() override { DefResetAll(); }

  // Writes every section element of the tag in the document text through the writer.
  std::string Write(const std::string& body, const std::string& tag = "data", bool sma = false) {
    // XML allows a single root element, so the wrapper lets a body hold several sections side by
    // side.
    auto document = ParseText(dir, "<t>" + body + "</t>");
    Nodes nodes(*document, tag);
    bool ok = false;
    // A new writer is made for each call, so a test may change the records between two calls.
    gadroNodeWriter writer = Writer();
    std::string text =
        Capture(output, dir + "/out.txt", [&] { ok = writer.gadroRecWriteStaplAlgo(*document, nodes.get(), sma); });
    EXPECT_TRUE(ok) << body;
    return text;
  }

  void UsePages(int count) {
    pages.assign(static_cast<std::size_t>(count), Bits({0x00}, 8));
    // The list holds bare pointers into pages. They are dropped and taken again because assign
    // with a smaller count destroys elements that earlier pointers referred to.
    from.m_fromFilePages.clear();
    for (auto& page : pages) from.m_fromFilePages.push_back(&page);
  }

  std::string dir = ScratchDir();
  // Owns the buffers that m_fromFilePages points to, so it has to live as long as the writer uses
  // them. A std::list keeps its elements at fixed addresses.
  std::list<gadroBitBuffer> pages;
};

}  // namespace

TEST_F(NodeWriter, ContentElements) {
  SetText("Size", "128");
  // Each text run is trimmed at its ends but not inside, so the blank before a param is lost and a
  // template needs sp to keep one. An unknown name is written between question marks. A repeat
  // drops its direct text and writes only child elements; an unreadable count means once. An
  // unknown loop type writes its content once, while NVM_MODULE with no modules writes nothing.
  const struct {
    const char* body;
    std::string text;
  } cases[] = {
      {"<data>\n   BOOLEAN  A;  \n</data>", "BOOLEAN  A;"},
      {"<data>  \n\t </data>", ""},
      {"<data>A<nl/>B<sp/>C<tab/>D</data>", "A\nB C    D"},
      {"<data><![CDATA[  x < y  ]]></data>", "x < y"},
      {"<data><!-- comment -->X<?pi data?></data>", "X"},
      {"<data>INTEGER N = <param name=\"Size\"/>;</data>", "INTEGER N =128;"},
      {"<data><param name=\"Nope\"/></data>", "?Nope?"},
      {"<data><param name=\"Size\">ignored<nl/></param></data>", "128"},
      {"<data><param/><param name=\"\" tag=\"\"/></data>", ""},
      {"<data><repeat itr=\"3\">text only</repeat></data>", ""},
      {"<data><repeat itr=\"3\"><sp/></repeat>|</data>", "   |"},
      {"<data><repeat itr=\"junk\"><sp/></repeat>|</data>", " |"},
      {"<data><loop TYPE=\"UNKNOWN\">L<sp/></loop></data>", "L "},
      {"<data><loop TYPE=\"NVM_MODULE\">never</loop>ok</data>", "ok"},
      {"<data><wrapper><inner>deep</inner></wrapper></data>", "deep"},
      {"<data><option WRITE=\"CORE\">skipped</option><option>kept</option></data>", "kept"},
      {"<data><option>outer<option DEBUG=\"ON\">inner</option></option></data>", "outer"},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(c.body), c.text) << c.body;
}

TEST_F(NodeWriter, SectionConditionsApplyToActionsDataAndProceduresOnly) {
  EXPECT_EQ(Write("<action DEBUG=\"ON\">A</action><action>B</action>", "action"), "B");
  EXPECT_EQ(Write("<procedure DEBUG=\"ON\">P</procedure>", "procedure"), "");
  // A note is written although it carries the same attribute that suppresses an action or a
  // procedure.
  EXPECT_EQ(Write("<note DEBUG=\"ON\">N</note>", "note"), "N");
}

TEST_F(NodeWriter, PostfixRepeatsTheSectionOncePerFromPage) {
  // The postfix tag also extends the name looked up: copy 2 reads From_2 and writes P2.
  for (int i = 1; i <= 3; ++i) SetText("From_" + std::to_string(i), "P" + std::to_string(i));
  UsePages(3);
  const std::string body = "<data>D<param tag=\"postfix\"/>=<param name=\"From\" tag=\"postfix\"/>;</data>";
  EXPECT_EQ(Write(body), "D_1=P1;D_2=P2;D_3=P3;");
  // With the SMA flag, or a single page, there is no suffix and one copy.
  EXPECT_EQ(Write("<action>D<param tag=\"postfix\"/>;</action>", "action", true), "D;");
  UsePages(1);
  // With one page the lookup uses the plain name, which has not been stored until now.
  SetText("From", "ONE");
  EXPECT_EQ(Write(body), "D=ONE;");
}

TEST_F(NodeWriter, RepeatAroundAPostfixRepeatsOncePerPage) {
  UsePages(2);
  // The page count takes the place of itr, and the section is not repeated on top of that, which
  // would give _1 _2 twice.
  EXPECT_EQ(Write("<data><repeat itr=\"1\"><param tag=\"postfix\"/><sp/></repeat></data>"), "_1 _2 ");
}

TEST_F(NodeWriter, AesTagCountsFromPagesWhenSeveralKeysAreKnown) {
  UsePages(2);
  security.m_aesKeys.push_back(Bits({0x00}, 8));
  // One key gives a single copy without a suffix, even though there are two pages.
  EXPECT_EQ(Write("<data>K<param tag=\"aes\"/>;</data>"), "K;");
  security.m_aesKeys.push_back(Bits({0x00}, 8));
  EXPECT_EQ(Write("<data>K<param tag=\"aes\"/>;</data>"), "K_1;K_2;");
}

TEST_F(NodeWriter, RegionTagsRepeatOncePerRegion) {
  // Without regions the section is still written once and the tag adds nothing. With regions, the
  // copies follow their order in the list.
  EXPECT_EQ(Write("<data>R<param tag=\"region_name\"/>;</data>"), "R;");
  for (const char* name : {"alpha", "beta"}) {
    RegionInfo region;
    region.SetName(name);
    region.AddRegionSpec(1, 2, 3, 4);
    from.m_fromRegions.push_back(region);
  }
  EXPECT_EQ(Write("<data>R<param tag=\"region_name\"/>;</data>"), "Ralpha;Rbeta;");
}

TEST_F(NodeWriter, NvmInstanceTagPrecedesTheNamedValue) {
  SetText("nvm_instance", "2");
  SetText("NvmData", "DD");
  // Unlike postfix, this tag leaves the lookup name alone: NvmData is read, not NvmData_2, and the
  // instance number is only written in front.
  EXPECT_EQ(Write("<data><param name=\"NvmData\" tag=\"nvm_instance\"/></data>"), "_2DD");
  EXPECT_EQ(Write("<data><param tag=\"nvm_instance\"/></data>"), "_2");
}

TEST_F(NodeWriter, NvmModuleLoopWritesOncePerModule) {
    record.m_nvmFeatures.emplace_back(false, "a.nvm", "first", 0);
  record.m_nvmFeatures.emplace_back(false, "b.nvm", "second", 1);
  for (int module = 0; module < 2; ++module) {
    nvmModuleData data;
    data.m_numPartitions = 1;
    // The cast is needed because braces do not allow an int that is not a constant to narrow to
    // unsigned char.
    data.m_dataStream = Bits({static_cast<unsigned char>(0xA0 + module)}, 8);
    nvm.m_nvmModules.push_back(data);
  }
  // Text directly inside this loop is dropped, so the template wraps its text in an element. Names
  // come out in the order in which the features were added.
  EXPECT_EQ(Write("<data><loop TYPE=\"NVM_MODULE\">lost<w>[<param name=\"nvm_instance_name\"/>]</w></loop></data>"),
            "[first][second]");
  // The current module is reset after the loop, so later code does not see the last one as still
  // selected.
  EXPECT_EQ(nvm.m_curNvmModule, nullptr);
}
