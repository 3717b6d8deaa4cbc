// Reading the FROM map file: FROM images, the address mask, regions with their translations and
// the extra AES keys.
#include "data/FromMap.h"

#include <cstdio>
#include <list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "data/FromEncryption.h"
#include "data/FromGeometry.h"
#include "frame/gadroMessage.h"
#include "gadro/GadroParameterKeys.h"
#include "gadro/GadroStaplNames.h"
#include "template/StoreLookup.h"
#include "xml/gadroDOMDoc.h"

namespace {
// A page token holds one character per bit.
constexpr std::size_t kPageChars = gadroFrom::kPageBits;
constexpr std::size_t kFromPages = gadroFrom::kPages;
constexpr int kWordsPerPage = gadroFrom::kWordsPerPage;

std::vector<std::string> splitTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream stream(text);
  std::string token;
  while (stream >> token) tokens.push_back(token);
  return tokens;
}

int childNodeCount(xercesc::DOMNode* node) {
  return static_cast<int>(node->getChildNodes()->getLength());
}

// Elements handed out by gadroDOMDoc: the document's own, which live as long as the document.
struct DocumentNodes {
  std::vector<xercesc::DOMNode*> nodes;
};

std::vector<std::string> childTexts(gadroDOMDoc& document, xercesc::DOMNode* node, const char* name) {
  return document.GetChildTextList(node->getChildNodes(), name, childNodeCount(node), 0);
}

// A text of the file as a message shows it: in quotes, control characters and bytes above 126 as
// \xNN, so that a name cannot break the message's line.
std::string quoted(const std::string& text) {
  std::string result = "\"";
  for (char c : text) {
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 0x20 || code > 0x7E) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", code);
      result += escape;
    } else {
      result += c;
    }
  }
  return result + "\"";
}

// A decimal position attribute; an absent (or empty) one reads as 0. False for any other text.
bool positionValue(const std::string& text, int& value) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    value = 0;
    return true;
  }
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  const std::string digits = text.substr(first, last - first + 1);
  std::size_t at = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
  if (at == digits.size()) return false;
  long long number = 0;
  for (; at < digits.size(); ++at) {
    if (digits[at] < '0' || digits[at] > '9') return false;
    if (number < 1000000) number = number * 10 + (digits[at] - '0');
  }
  value = static_cast<int>(digits[0] == '-' ? -number : number);
  return true;
}

// The words a region covers, counted from word 0 of page 0: from its end up to its start.
std::pair<int, int> coveredWords(const RegionInfo& region) {
  return {region.GetEndPage(0) * kWordsPerPage + region.GetEndWord(0),
          region.GetStartPage(0) * kWordsPerPage + region.GetStartWord(0)};
}

bool readFromRegion(gadroFromState& from, ParameterMap* store, gadroDOMDoc& document, xercesc::DOMNode* mapNode) {
  DocumentNodes regions;
  regions.nodes = document.GetChildNodeList(mapNode->getChildNodes(), "region", childNodeCount(mapNode), 0);
  for (xercesc::DOMNode* node : regions.nodes) {
    RegionInfo region;
    region.SetName(document.GetAttributeValue(node, "name"));
    const std::string name = quoted(region.GetName());
    // The name is declared in the program as it stands: anything but a name of the language would
    // break the program or write statements of its own into it.
    const std::string nameProblem = GadroStaplNames::Problem(region.GetName());
    if (!nameProblem.empty()) {
      gadroPrintError("region name %s cannot be declared in a STAPL program: %s.\n", name.c_str(),
                nameProblem.c_str());
      return false;
    }
    const std::string key = GadroStaplNames::Key(region.GetName());
    if (key == GadroStaplNames::Key(GadroStaplNames::PageBufferName())) {
      gadroPrintError("region name %s is the name of the FROM page buffer of the program.\n", name.c_str());
      return false;
    }
    for (const RegionInfo& earlier : from.m_fromRegions) {
      if (GadroStaplNames::Key(earlier.GetName()) == key) {
        gadroPrintError("region name %s is given twice (STAPL names do not differ by letter case).\n",
                  name.c_str());
        return false;
      }
    }
    int position[4] = {0, 0, 0, 0};
    const char* const where[4][2] = {{"rStart", "page"}, {"rStart", "word"}, {"rEnd", "page"}, {"rEnd", "word"}};
    for (int k = 0; k < 4; ++k) {
      const std::string text = document.GetChildAttributeValue(node, where[k][0], where[k][1]);
      if (!positionValue(text, position[k])) {
        gadroPrintError("region %s: %s %s %s is not a decimal number.\n", name.c_str(), where[k][0],
                  where[k][1], quoted(text).c_str());
        return false;
      }
    }
    const int startPage = position[0];
    const int startWord = position[1];
    const int endPage = position[2];
    const int endWord = position[3];
    // Beyond the FROM a position addresses nothing, and huge values overflow the bit length and
    // make the page walk run away.
    for (const auto& [page, word] : {std::pair<int, int>{startPage, startWord}, {endPage, endWord}}) {
      if (page < 0 || page >= static_cast<int>(kFromPages) || word < 0 || word >= kWordsPerPage) {
        gadroPrintError("region %s: page %d word %d lies outside the FROM (pages 0 to 7, words 0 to 15).\n",
                  name.c_str(), page, word);
        return false;
      }
    }
    // A region runs downwards from its start; one that ends above its start would get a negative
    // bit length and slices that count the wrong way.
    if (endPage > startPage || (endPage == startPage && endWord > startWord)) {
      gadroPrintError("region %s: its end (page %d word %d) lies above its start (page %d word %d).\n",
                name.c_str(), endPage, endWord, startPage, startWord);
      return false;
    }
    region.AddRegionSpec(startPage, startWord, endPage, endWord);
    // Two regions on one word would each take the word's bits as their own.
    const std::pair<int, int> words = coveredWords(region);
    for (const RegionInfo& earlier : from.m_fromRegions) {
      const std::pair<int, int> taken = coveredWords(earlier);
      if (words.first <= taken.second && taken.first <= words.second) {
        gadroPrintError("region %s (page %d word %d to page %d word %d) overlaps region %s.\n",
                  name.c_str(), startPage, startWord, endPage, endWord, quoted(earlier.GetName()).c_str());
        return false;
      }
    }
    region.GetMap(GadroStaplNames::PageBufferName());
    from.m_fromRegions.push_back(region);
  }
  return doFromRegionTranslation(store, from.m_fromRegions);
}

bool readFromSections(gadroFromState& from, gadroDOMDoc& document, xercesc::DOMNode* mapNode) {
  std::list<gadroBitBuffer>& images = from.m_fromPages;
  from.m_fromAddressMask = "#00000000";
  bool first = true;
  unsigned sectionNumber = 0;  // counted from 1 in messages, as a reader of the file counts
  for (const std::string& section : childTexts(document, mapNode, "section")) {
    ++sectionNumber;
    const std::vector<std::string> tokens = splitTokens(section);
    if (tokens.size() > kFromPages) {
      gadroPrintError("FROM section %u lists %u pages, at most 8 are allowed.\n", sectionNumber,
                static_cast<unsigned>(tokens.size()));
      return false;
    }
    gadroBitBuffer image;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      const bool present = tokens[t] != "-";
      if (first) from.m_fromAddressMask[1 + t] = present ? '1' : '0';
      if (!present) continue;
      if (tokens[t].size() != kPageChars) {
        gadroPrintError("FROM section %u: the token of page %u (token %u of the section) has %u "
                  "characters, 128 expected.\n",
                  sectionNumber, static_cast<unsigned>(7 - t), static_cast<unsigned>(t + 1),
                  static_cast<unsigned>(tokens[t].size()));
        return false;
      }
      str2Buff(image, tokens[t]);
    }
    // An image without pages would declare an empty FROM image and program nothing.
    if (image.GetBitCount() == 0) {
      gadroPrintError("FROM section %u holds no page: every page is absent (\"-\") or the section is "
                "empty.\n",
                sectionNumber);
      return false;
    }
    image.Flush();
    images.push_back(std::move(image));
    first = false;
  }
  return true;
}

bool readAesSections(gadroDOMDoc& document, xercesc::DOMNode* mapNode, std::list<gadroBitBuffer>& keys) {
  unsigned sectionNumber = 0;
  for (const std::string& section : childTexts(document, mapNode, "section")) {
    ++sectionNumber;
    if (section.empty()) continue;
    gadroBitBuffer key;
    for (const std::string& token : splitTokens(section)) {
      if (token.size() != kPageChars) {
        gadroPrintError("AES key section %u: a key token has %u characters, 128 expected.\n",
                  sectionNumber, static_cast<unsigned>(token.size()));
        return false;
      }
      str2Buff(key, token);
    }
    key.Flush();
    keys.push_back(std::move(key));
  }
  return true;
}

}  // namespace

bool readFromMap(gadroFromState& from, gadroSecurityState& security, ParameterMap* store, const std::string& fileName) {
  // The readers below name the value at fault; this names the file.
  auto refuse = [&fileName](const std::string& why) {
    gadroPrintError("FROM map file %s %s\n", fileName.c_str(), why.c_str());
    return false;
  };
  try {
    gadroDOMDoc document(fileName, true, kGadroValAuto, "", nullptr);
    DocumentNodes maps;
    maps.nodes = document.GetNodeList("map");
    for (xercesc::DOMNode* map : maps.nodes) {
      const std::string name = document.GetAttributeValue(map, "name");
      if (name == "FROM") {
        if (!readFromRegion(from, store, document, map) || !readFromSections(from, document, map))
          return refuse("is refused.");
      } else if (name == "AES") {
        if (!readAesSections(document, map, security.m_aesKeys)) return refuse("is refused.");
      }
    }
  } catch (const xercesc::SAXParseException& error) {
    // Line 0: the parser never got to read the file.
    if (error.getLineNumber() == 0) return refuse("cannot be read: " + gadroTranscode(error.getMessage()));
    return refuse("is not well-formed XML (line " + std::to_string(error.getLineNumber()) +
                  "): " + gadroTranscode(error.getMessage()));
  } catch (const xercesc::XMLException& error) {
    return refuse("cannot be read: " + gadroTranscode(error.getMessage()));
  } catch (const xercesc::DOMException& error) {
    return refuse("cannot be read: " + gadroTranscode(error.getMessage()));
  }
  // The programs declare the region variables from the region list, and verify the FROM through them.
  if (!from.m_fromPages.empty() && from.m_fromRegions.empty()) {
    return refuse("holds FROM images but names no region; a FROM map names at least one region.");
  }

  if (!security.m_encryptFrom || from.m_fromPages.empty()) return true;
  if (security.m_aesKeys.empty()) return refuse("holds encrypted FROM data, which need an AES key; none is given.");
  if (security.m_aesKeys.size() > 1 && from.m_fromPages.size() > security.m_aesKeys.size()) {
    return refuse("holds " + std::to_string(from.m_fromPages.size()) + " FROM images but only " +
                  std::to_string(security.m_aesKeys.size()) + " AES keys are known.");
  }
  const bool keyPerImage = security.m_aesKeys.size() > 1;
  auto key = security.m_aesKeys.begin();
  const std::size_t imageCount = from.m_fromPages.size();
  for (std::size_t i = 0; i < imageCount; ++i) {
    gadroBitBuffer encrypted;
    if (!encryptFrom(security, from, encrypted, from.m_fromPages.front(), *key)) return false;
    from.m_fromPages.push_back(std::move(encrypted));
    from.m_fromPages.pop_front();
    if (keyPerImage) ++key;
  }
  return true;
}

bool doFromRegionTranslation(ParameterMap* store, const std::vector<RegionInfo>& regions) {
  std::vector<std::string> texts(kFromPages);
  for (const RegionInfo& region : regions) {
    for (std::size_t page = 0; page < kFromPages; ++page) {
      const std::string& translation = region.GetFromPageTranslation(static_cast<int>(page));
      if (!translation.empty()) texts[page] += translation + "\n";
    }
  }
  for (std::size_t page = 0; page < kFromPages; ++page) {
    const std::string name = gadroKey::Indexed(gadroKey::kFromPageTranslation, static_cast<int>(page));
    if (!gadroSetParameter(name, store, texts[page])) return false;
  }
  return true;
}

void gadroInsertFromRegionInfo(const gadroFromState& from, int regionNumber, const std::string& tag, std::string& out) {
  if (regionNumber < 1 || static_cast<std::size_t>(regionNumber) > from.m_fromRegions.size()) return;
  const RegionInfo& region = from.m_fromRegions[static_cast<std::size_t>(regionNumber - 1)];
  auto has = [&tag](const char* text) { return tag.find(text) != std::string::npos; };
  if (has("region_name")) {
    out += region.GetName();
  } else if (has("region_length")) {
    out += std::to_string(region.GetBitLength());
  } else if (has("region_start_page")) {
    out += std::to_string(region.GetStartPage(0));
  } else if (has("region_start_word")) {
    out += std::to_string(region.GetStartWord(0));
  } else if (has("region_end_page")) {
    out += std::to_string(region.GetEndPage(0));
  } else if (has("region_end_word")) {
    out += std::to_string(region.GetEndWord(0));
  }
}
