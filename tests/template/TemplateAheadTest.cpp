// A template parsed ahead on a helper thread gives, where it is taken, what opening it there
// gives: the same document, or the same refusal printed at the take and thrown there; a parse
// never taken prints nothing.
#include <string>

#include <xercesc/sax/SAXParseException.hpp>

#include "TemplateTestSupport.h"
#include "xml/TemplateAhead.h"

using namespace template_test;

namespace {

class TemplateAhead : public ::testing::Test {
 protected:
  std::string dir = ScratchDir();
};

// The texts of the elements the template engine looks up, or the refusal: what a caller sees.
struct Outcome {
  std::string printed;
  bool refused = false;
  unsigned long long line = 0;
  std::vector<std::string> names;
};

Outcome Open(const std::string& path, bool ahead) {
  Outcome outcome;
  PrintCapture printed;
  try {
    std::unique_ptr<gadroDOMDoc> document;
    if (ahead) {
      gadroTemplateAhead parse(path);
      const std::string before = printed.Text();
      EXPECT_EQ(before, "") << "printed before the take";
      document = parse.Take();
    } else {
      document = gadroOpenAlgoTemplate(path);
    }
    outcome.names = document->GetTextList("ecName");
  } catch (const xercesc::SAXParseException& error) {
    outcome.refused = true;
    outcome.line = error.getLineNumber();
  }
  outcome.printed = printed.Text();
  return outcome;
}

}  // namespace

TEST_F(TemplateAhead, TakingGivesWhatOpeningThereGives) {
  const struct {
    const char* name;
    std::string text;
    bool refused;
  } cases[] = {
      {"sound", "<algo>\n<ecName>A</ecName>\n<ecName> B </ecName>\n</algo>\n", false},
      {"unclosed element on line 3", "<algo>\n<ecName>A</ecName>\n<note>\n</algo>\n", true},
      {"no document", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile(dir + "/ahead.xml", c.text);
    const Outcome here = Open(path, false);
    const Outcome ahead = Open(path, true);
    EXPECT_EQ(here.refused, c.refused);
    EXPECT_EQ(ahead.refused, here.refused);
    EXPECT_EQ(ahead.line, here.line);
    EXPECT_EQ(ahead.names, here.names);
    EXPECT_EQ(ahead.printed, here.printed);
    if (c.refused) {
      EXPECT_NE(here.printed.find("cannot parse the algorithm template \"" + path), std::string::npos);
    }
  }
  EXPECT_EQ(Open(WriteFile(dir + "/ahead.xml", cases[0].text), true).names, (std::vector<std::string>{"A", "B"}));
}

TEST_F(TemplateAhead, AParseNeverTakenPrintsNothing) {
  const std::string path = WriteFile(dir + "/broken.xml", "<algo>\n<note>\n");
  PrintCapture printed;
  { gadroTemplateAhead parse(path); }
  EXPECT_EQ(printed.Text(), "");
}
