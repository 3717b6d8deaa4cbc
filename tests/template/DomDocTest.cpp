/*
 * Checks how gadroDOMDoc reads, queries and saves XML, and how it fails. The lookup tests parse
 * the one text kLookups into a scratch directory, pick elements by tag with Nodes, and compare
 * attributes, texts and child lists. Other tests build documents straight from files, and several
 * of those must throw SAXParseException. The last test provokes a Xerces panic and then parses
 * again, to show that the process can carry on.
 */
#include <stdexcept>
#include <string>

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "TemplateTestSupport.h"

using namespace template_test;

namespace {

// The map element has no blanks between its tags, so it has exactly three child nodes. A blank
// there would become a text node and shift the positions that ChildListSelection relies on.
const char* kLookups = R"(<?xml version="1.0"?>
<algo>
  <action NAME="PROGRAM" EMPTY="" />
  <plain/>
  <data><action NAME="NESTED"/></data>
  <parName>  A  </parName><parValue></parValue>
  <ecMessage>a<b>c</b></ecMessage>
  <map><entry key="1"/><entry key="2">two</entry><other/></map>
</algo>)";

class DomDoc : public ::testing::Test {
 protected:
  std::string dir = ScratchDir();
};

}  // namespace

TEST_F(DomDoc, AttributeLookups) {
  auto document = ParseText(dir, kLookups);
  Nodes actions(*document, "action");
  ASSERT_EQ(actions.get().size(), 2u);  // the nested one too, in document order
  EXPECT_EQ(document->GetAttributeValue(actions[0], "NAME"), "PROGRAM");
  EXPECT_EQ(document->GetAttributeValue(actions[1], "NAME"), "NESTED");
  // A present but empty attribute and a missing one both read as an empty string, so this call
  // cannot tell them apart.
  EXPECT_EQ(document->GetAttributeValue(actions[0], "EMPTY"), "");
  EXPECT_EQ(document->GetAttributeValue(actions[0], "MISSING"), "");
  Nodes plain(*document, "plain");
  EXPECT_EQ(document->GetAttributeValue(plain[0], "NAME"), "");
  Nodes map(*document, "map");
  EXPECT_EQ(document->GetChildAttributeValue(map[0], "entry", "key"), "1");
  EXPECT_EQ(document->GetChildAttributeValue(map[0], "absent", "key"), "");
}

TEST_F(DomDoc, TextListsKeepPositionsAndNestedText) {
  auto document = ParseText(dir, kLookups);
  EXPECT_EQ(document->GetTextList("parName"), std::vector<std::string>{"A"});
  // An empty element keeps its place as an empty string, so lists read in parallel stay aligned; a
  // tag with no element gives an empty list. Text of nested elements is joined in: a and c make
  // ac.
  EXPECT_EQ(document->GetTextList("parValue"), std::vector<std::string>{""});
  EXPECT_EQ(document->GetTextList("ecMessage"), std::vector<std::string>{"ac"});
  EXPECT_TRUE(document->GetTextList("nothing").empty());
  EXPECT_TRUE(document->GetNodeList("nothing").empty());
}

TEST_F(DomDoc, ChildListSelection) {
  auto document = ParseText(dir, kLookups);
  Nodes map(*document, "map");
  const xercesc::DOMNodeList* children = map[0]->getChildNodes();
  const int length = static_cast<int>(children->getLength());
  std::vector<xercesc::DOMNode*> entries = document->GetChildNodeList(children, "entry", length, 0);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(document->GetAttributeValue(entries[1], "key"), "2");
  EXPECT_EQ(document->GetChildTextList(children, "entry", length, 0), (std::vector<std::string>{"", "two"}));
  // A bound of 1 lets only the first child be considered, hence one empty text. Below, a start of
  // 3, the child count, finds nothing even with a bound of 8.
  EXPECT_EQ(document->GetChildTextList(children, "entry", 1, 0), std::vector<std::string>{""});
  EXPECT_TRUE(document->GetChildNodeList(children, "entry", length + 5, length).empty());
}

TEST_F(DomDoc, MalformedDocumentThrowsParseError) {
  EXPECT_THROW(ParseText(dir, "<algo><note></algo>"), xercesc::SAXParseException);
  // A file that does not exist raises the same exception type as malformed text, so one handler
  // covers both.
  EXPECT_THROW(gadroDOMDoc(dir + "/no-such-file.xml", true, kGadroValAuto, "", nullptr), xercesc::SAXParseException);
}

TEST_F(DomDoc, SaveDocumentWritesTheDocumentBack) {
  auto document = ParseText(dir, kLookups);
  document->SaveDocument(dir + "/saved.xml");
  gadroDOMDoc reread(dir + "/saved.xml", true, kGadroValAuto, "", nullptr);
  Nodes actions(reread, "action");
  ASSERT_EQ(actions.get().size(), 2u);
  EXPECT_EQ(reread.GetAttributeValue(actions[0], "NAME"), "PROGRAM");
}

// Documents come from outside: they must not reach other files nor blow up in memory.
TEST(SafeParsing, ExternalEntitiesFailWithoutReadingTheFile) {
  for (const char* fixture : {"external_entity.xml", "external_parameter_entity.xml", "entity_bomb.xml"}) {
    EXPECT_THROW(gadroDOMDoc(FixturePath(fixture), true, kGadroValAuto, "", nullptr), xercesc::SAXParseException)
        << fixture;
  }
}

TEST(SafeParsing, DocumentTypeDeclarationsStillParse) {
  gadroDOMDoc internal(FixturePath("internal_dtd.xml"), true, kGadroValAuto, "", nullptr);
  EXPECT_EQ(internal.GetTextList("note"), std::vector<std::string>{"NOTE \"hello world\";"});

  gadroDOMDoc external(FixturePath("external_dtd.xml"), true, kGadroValAuto, "", nullptr);
  Nodes notes(external, "note");
  ASSERT_EQ(notes.get().size(), 1u);
  EXPECT_EQ(external.GetAttributeValue(notes[0], "kind"), "");  // the external subset was not read
}

// A fault Xerces cannot recover from reaches the library as an exception naming it, where the
// parser's own handler would have ended the process.
TEST(XmlPlatform, APanicOfTheParserIsAFaultNotAnExit) {
  // The panic call goes to the handler the platform was given at initialisation, so this has to
  // come first.
  gadroInitialiseXmlPlatform();
  try {
    xercesc::XMLPlatformUtils::panic(xercesc::PanicHandler::Panic_SystemInit);
    // FAIL records the failure and leaves the test, so a panic that returns cannot pass for the
    // expected exception.
    FAIL() << "the panic returned";
  } catch (const std::runtime_error& fault) {
    EXPECT_EQ(std::string(fault.what()), "the XML parser stopped: Cannot initialize the system or mutex");
  }
  // The platform still opens documents afterwards.
  const std::string dir = ScratchDir();
  EXPECT_NO_THROW(ParseText(dir, kLookups));
}
