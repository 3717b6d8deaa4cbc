// Documents nested deeper than the library walks, and inputs that are no regular file: refused
// while the document is opened, before anything is written. And the walk itself: the writers get
// the document's own elements, no copies of them.
#include <sys/stat.h>

#include <filesystem>

#include <xercesc/sax/SAXParseException.hpp>

#include "TemplateTestSupport.h"

using namespace template_test;

namespace {

constexpr int kLimit = gadroDOMDoc::kMaxElementDepth;

// A template whose first note holds `levels` elements nested in one another, the innermost empty
// when emptyInnermost, one element per line: the element at level n starts on line n.
std::string Nested(int levels, bool emptyInnermost = false) {
  std::string text = "<algo>\n<note>\n";
  for (int level = 3; level < levels; ++level) text += "<line>\n";
  if (levels >= 3) text += emptyInnermost ? "<sp/>\n" : "<line>x</line>\n";
  for (int level = 3; level < levels; ++level) text += "</line>\n";
  return text + "</note>\n</algo>\n";
}

class Depth : public ::testing::Test {
 protected:
  std::string dir = ScratchDir();
};

// The line of the parse error, or 0 when the document was accepted.
unsigned long long RefusedAtLine(const std::string& path) {
  try {
    gadroDOMDoc document(path, true, kGadroValAuto, std::string(), nullptr);
  } catch (const xercesc::SAXParseException& error) {
    return error.getLineNumber();
  }
  return 0;
}

}  // namespace

TEST_F(Depth, DocumentsNestedPastTheBoundAreRefusedAtTheirFirstElementPastIt) {
  const struct {
    int levels;
    bool emptyInnermost;
    unsigned long long refusedAt;  // 0: accepted
  } cases[] = {
      {kLimit, false, 0},
      {kLimit, true, 0},
      {kLimit + 1, false, static_cast<unsigned long long>(kLimit + 1)},
      {kLimit + 1, true, static_cast<unsigned long long>(kLimit + 1)},
      // Once crashed the stack of the walk and ran for minutes; now stopped after 65 elements.
      {1000000, false, static_cast<unsigned long long>(kLimit + 1)},
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile(dir + "/nested.xml", Nested(c.levels, c.emptyInnermost));
    EXPECT_EQ(RefusedAtLine(path), c.refusedAt) << c.levels << " levels";
  }
}

// Empty elements end where they start: a long row of them at the deepest level is no deeper.
TEST_F(Depth, EmptyElementsDoNotAddToTheDepth) {
  std::string text = "<algo>\n<note>\n";
  for (int level = 3; level < kLimit; ++level) text += "<line>";
  for (int i = 0; i < 1000; ++i) text += "<sp/>";
  for (int level = 3; level < kLimit; ++level) text += "</line>";
  text += "\n</note>\n</algo>\n";
  EXPECT_EQ(RefusedAtLine(WriteFile(dir + "/wide.xml", text)), 0u);
}

TEST_F(Depth, ATooDeepTemplateEndsTheGenerationWithAParseErrorAndNoFile) {
  GadroDeviceInfo info;
  GadroParameterData record;
  WriteRecords run;
  run.profile.m_deviceInfo = &info;
  run.templates.m_staplStandard = "JESD71";
  const std::string templateFile = WriteFile(dir + "/deep.xml", Nested(100000));
  run.templates.m_algoTemplateFile = templateFile;
  run.output.m_outputFileName = dir + "/deep.stp";
  PrintCapture printed;
  EXPECT_EQ(run.WriteAlgoFile(record), GadroErrorCode::eTemplateParseError);
  EXPECT_FALSE(std::filesystem::exists(dir + "/deep.stp"));
  EXPECT_NE(printed.Text().find("cannot parse the algorithm template \"" + templateFile + "\" at line " +
                                std::to_string(kLimit + 1)),
            std::string::npos)
      << printed.Text();
  EXPECT_NE(printed.Text().find("elements nested deeper than " + std::to_string(kLimit) + " levels"), std::string::npos)
      << printed.Text();
}

// A FIFO would keep the parser waiting for a writer, /dev/zero feed it for ever.
TEST_F(Depth, TemplatesThatAreNoRegularFileAreRefusedWithoutWaiting) {
  const std::string fifo = dir + "/template.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/folder.xml");
  for (const std::string& path : {fifo, dir + "/folder.xml", std::string("/dev/zero")}) {
    PrintCapture printed;
    EXPECT_THROW(gadroOpenAlgoTemplate(path), xercesc::SAXParseException) << path;
    EXPECT_NE(printed.Text().find("cannot parse the algorithm template \"" + path + "\": " + path +
                                  " is not a regular file"),
              std::string::npos)
        << printed.Text();
  }
}

TEST_F(Depth, NodeListsHoldTheDocumentsOwnElements) {
  auto document = ParseText(dir, "<algo><data><line>a</line></data><data><line>b</line></data></algo>");
  const std::vector<xercesc::DOMNode*> blocks = document->GetNodeList("data");
  ASSERT_EQ(blocks.size(), 2u);
  const xercesc::DOMNode* root = blocks[0]->getParentNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(blocks[1]->getParentNode(), root);
  EXPECT_EQ(blocks[0]->getNextSibling(), blocks[1]);
  const xercesc::DOMNodeList* children = blocks[0]->getChildNodes();
  const std::vector<xercesc::DOMNode*> lines =
      document->GetChildNodeList(children, "line", static_cast<int>(children->getLength()), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->getParentNode(), blocks[0]);
}
