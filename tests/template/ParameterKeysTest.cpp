/*
 * Checks the table of parameter names and its use. One group of tests looks at the table itself:
 * unique names, filled-in descriptions, and the numbered, indexed and suffixed forms that IsKnown
 * accepts. Another scans the example templates and device data files, works out each name they
 * would store or read, and requires it to be listed. The last calls the store operations with
 * unlisted names and expects each name to be reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "data/gadroBitBuffer.h"
#include "StrictParameterKeys.h"
#include "gadro/GadroParameterKeys.h"
#include "template/StoreLookup.h"

namespace {

// Reads the file unchanged in binary mode. A file that cannot be opened gives an empty text and no
// error.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::filesystem::path kBundle = std::filesystem::path(GADRO_SOURCE_DIR) / "examples" / "devicedata";

TEST(ParameterKeys, EveryNameIsListedOnce) {
  std::set<std::string> seen;
  for (const gadroKey::Entry& entry : gadroKey::kParameterKeys) {
    // insert returns false in its second member when the name is already in the set.
    EXPECT_TRUE(seen.insert(entry.name).second) << entry.name << " is listed twice";
    EXPECT_NE(std::string(entry.meaning), "") << entry.name;
    EXPECT_NE(std::string(entry.writer), "") << entry.name;
    // A # in a listed name marks the place of a number, so it must appear in indexed entries and
    // in no others.
    const bool indexed = std::string(entry.name).find('#') != std::string::npos;
    EXPECT_EQ(indexed, entry.form == gadroKey::Form::kIndexed) << entry.name;
  }
}

TEST(ParameterKeys, FormsMatchTheirNamesOnly) {
  // Matching is exact in case and blanks. DMK is accepted alone or with an underscore and digits,
  // but DMK_ and DMK_x are not. An indexed name needs digits where the table has #, so the pattern
  // FromPage#Translation is itself unknown.
  const std::pair<std::string, bool> cases[] = {
      {"usercode", true},         {"Usercode", false},      {"usercode ", false},      {"", false},
      {"DMK", true},              {"DMK_2", true},          {"DMK_12", true},          {"DMK_", false},
      {"DMK_x", false},           {"DMK2", false},          {"KDATA_1", true},         {"From_3", true},
      {"FromSize_1", false},      {"FromPage0Translation", true}, {"FromPage17Translation", true},
      {"FromPageTranslation", false}, {"FromPageXTranslation", false}, {"FromPage#Translation", false},
      {"ChainFromPage7Fill", true}, {"ChainFromPage7", false}, {"ChainRegionInit_r1_DEV2", true},
      {"ChainRegionInit_", false}, {"NvmEncCtrlStreamSize", true}, {"NvmEncCtrlSize", false},
  };
  for (const auto& [name, known] : cases) EXPECT_EQ(gadroKey::IsKnown(name), known) << '"' << name << '"';
  // The helpers that build names must give forms that IsKnown accepts: one appends an underscore
  // and the number, one puts the number in place of #, and one appends StreamSize.
  EXPECT_EQ(gadroKey::Numbered(gadroKey::kKdata, 2), "KDATA_2");
  EXPECT_EQ(gadroKey::Indexed(gadroKey::kChainFromPageFill, 5), "ChainFromPage5Fill");
  EXPECT_EQ(gadroKey::StreamSize(gadroKey::kNvmData), "NvmDataStreamSize");
}

// The templates and device data files of the bundle name only listed keys: what they store, and what
// their placeholders read (with the suffixes the writer gives a tagged placeholder).
TEST(ParameterKeys, TheBundleNamesListedKeysOnly) {
  // The blanks around a name are matched outside the second group, so a name surrounded by spaces
  // or line breaks is captured without them.
  const std::regex element("<(parName|ecName)>\\s*([^<\\s]+)\\s*<");
  const std::regex placeholder("<param\\s+name=\"([^\"]+)\"(\\s+tag=\"([^\"]+)\")?");
  int templates = 0;
  for (const auto& file : std::filesystem::directory_iterator(kBundle / "templates")) {
    // The iterators below point into this string, so it has to stay a named variable for as long
    // as they run.
    const std::string text = ReadText(file.path());
    ++templates;
    for (std::sregex_iterator it(text.begin(), text.end(), element), end; it != end; ++it)
      EXPECT_TRUE(gadroKey::IsKnown((*it)[2].str())) << file.path().filename() << ": " << (*it)[2];
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
      const std::string name = (*it)[1];
      // The third group is empty when the placeholder has no tag, and the name is then checked as
      // written.
      const std::string tag = (*it)[3];
      std::string stored = name;
      // The number 2 stands for any page: From with the postfix tag is checked as From_2.
      if (tag == "aes" || tag == "postfix") stored = gadroKey::Numbered(name.c_str(), 2);
      if (tag == "region_name") stored = name + "FLASH_DEV1";
      EXPECT_TRUE(gadroKey::IsKnown(stored)) << file.path().filename() << ": " << stored;
      // The plain name must be listed too, because with a single page the writer looks it up
      // without a suffix.
      if (tag == "aes" || tag == "postfix") {
        EXPECT_TRUE(gadroKey::IsKnown(name)) << name;
      }
    }
  }
  // Loops over an empty directory would pass without checking anything, so a minimum number of
  // files is required here and for the device data below.
  EXPECT_GE(templates, 3);

  int dies = 0;
  for (const auto& file : std::filesystem::directory_iterator(kBundle / "ddf")) {
    std::istringstream lines(ReadText(file.path()));
    std::string line;
    bool inSection = false;
    ++dies;
    while (std::getline(lines, line)) {
      // Any line that starts with [ ends the previous section, and only a header beginning with
      // this name opens the wanted one. The header itself is skipped on the next line.
      if (!line.empty() && line[0] == '[') inSection = line.rfind("[DEVICE_PROG_INFO]", 0) == 0;
      if (!inSection || line.empty() || line[0] == '[' || line[0] == '#') continue;
      // The name ends at the first space or tab; a line without either is taken whole.
      const std::string name = line.substr(0, line.find_first_of(" \t"));
      EXPECT_TRUE(gadroKey::IsKnown(name)) << file.path().filename() << ": " << name;
    }
  }
  EXPECT_GE(dies, 5);
}

// A lookup by a name the table does not list reaches the check, through every operation of the store.
TEST(ParameterKeys, StoreOperationsCheckTheirName) {
  ParameterMap owned;
  ParameterMap* store = &owned;
  gadroBitBuffer bits;
  {
    // Collects the reported names in call order. The second block uses its own collector, so it
    // starts empty.
    UnknownParameterKeys unknown;
    gadroSetParameter("userCode", store, "1");
    gadroSetBufferParameter(false, store, "Dta", &bits);
    gadroFindParameter(store, "hexCheckSum");
    gadroParameterIsOne(store, "bCbeWriteDmk");
    gadroParameterHexValue(store, "IDCODE_");
    gadroParameterText(store, "NumberOfMapRow", "");
    EXPECT_EQ(unknown.names(), (std::vector<std::string>{"userCode", "Dta", "hexCheckSum", "bCbeWriteDmk",
                                                         "IDCODE_", "NumberOfMapRow"}));
  }
  {
    UnknownParameterKeys unknown;
    gadroSetParameter(gadroKey::kUsercode, store, "1");
    // This builds DMK_3, which is accepted as a numbered form of a listed name although it is not
    // in the store.
    gadroParameterHexValue(store, gadroKey::Numbered(gadroKey::kDmk, 3));
    EXPECT_TRUE(unknown.names().empty());
  }
}

}  // namespace
