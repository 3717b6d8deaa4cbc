// FROM regions: bit lengths and the STAPL lines that copy a region out of the 128-bit page buffer.
#include "data/RegionInfo.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "data/FromGeometry.h"

namespace {
constexpr int kFromPages = gadroFrom::kPages;
constexpr int kWordsPerPage = gadroFrom::kWordsPerPage;
constexpr int kWordBits = gadroFrom::kWordBits;
}  // namespace

RegionInfo::RegionSpec::RegionSpec(int startPage, int startWord, int endPage, int endWord)
    : m_startPage(startPage),
      m_startWord(startWord),
      m_endPage(endPage),
      m_endWord(endWord),
      m_bitLength(0),
      m_pageBits(gadroFrom::kPageBits),
      m_wordBits(kWordBits) {
  if (startPage == endPage) {
    m_bitLength = (startWord - endWord) * m_wordBits + m_wordBits;
  } else {
    m_bitLength = std::abs(startPage - endPage - 1) * m_pageBits + (startWord + 1) * m_wordBits +
                  (kWordsPerPage - endWord) * m_wordBits;
  }
}

std::pair<int, int> RegionInfo::RegionSpec::GetStart() const { return {m_startPage, m_startWord}; }
std::pair<int, int> RegionInfo::RegionSpec::GetEnd() const { return {m_endPage, m_endWord}; }

RegionInfo::RegionInfo() : m_pageTranslations(kFromPages) {}

void RegionInfo::SetName(const std::string& name) { m_name = name; }
const std::string& RegionInfo::GetName() const { return m_name; }

void RegionInfo::AddRegionSpec(int startPage, int startWord, int endPage, int endWord) {
  m_specs.emplace_back(startPage, startWord, endPage, endWord);
}

int RegionInfo::GetNumOfSubRegion() const { return static_cast<int>(m_specs.size()); }

int RegionInfo::GetBitLength() const {
  int total = 0;
  for (const RegionSpec& span : m_specs) total += span.m_bitLength;
  return total;
}

namespace {
// The span an index selects: the last one past the end; a negative index selects the first.
const RegionInfo::RegionSpec* selectSpan(const std::vector<RegionInfo::RegionSpec>& specs, int index) {
  if (specs.empty()) return nullptr;
  if (index < 0) return &specs.front();
  if (static_cast<std::size_t>(index) < specs.size()) return &specs[static_cast<std::size_t>(index)];
  return &specs.back();
}
}  // namespace

int RegionInfo::GetStartPage(int index) const {
  const RegionSpec* span = selectSpan(m_specs, index);
  return span ? span->m_startPage : 0;
}
int RegionInfo::GetStartWord(int index) const {
  const RegionSpec* span = selectSpan(m_specs, index);
  return span ? span->m_startWord : 0;
}
int RegionInfo::GetEndPage(int index) const {
  const RegionSpec* span = selectSpan(m_specs, index);
  return span ? span->m_endPage : 0;
}
int RegionInfo::GetEndWord(int index) const {
  const RegionSpec* span = selectSpan(m_specs, index);
  return span ? span->m_endWord : 0;
}

void RegionInfo::GetMap(const std::string& mapName) {
  m_mapName = mapName;
  ClearMap();
  if (m_specs.empty()) return;
  const RegionSpec& span = m_specs.front();
  int counter = GetBitLength() - 1;
  if (span.m_startPage == span.m_endPage) {
    AddMappingCode(span.m_startPage, span.m_startWord, span.m_endWord, mapName, counter);
    return;
  }
  // Most significant bits first: the rest of the start page, every whole page below it, then the
  // top of the end page.
  AddMappingCode(span.m_startPage, span.m_startWord, 0, mapName, counter);
  for (int page = span.m_startPage - 1; page > span.m_endPage; --page) {
    AddMappingCode(page, kWordsPerPage - 1, 0, mapName, counter);
  }
  AddMappingCode(span.m_endPage, kWordsPerPage - 1, span.m_endWord, mapName, counter);
}

void RegionInfo::ClearMap() {
  m_pageTranslations.assign(kFromPages, std::string());
}

void RegionInfo::AddMappingCode(int page, int highWord, int lowWord, const std::string& mapName, int& bitCounter) {
  std::string lines;
  for (int word = highWord; word >= lowWord; --word) {
    lines += m_name + "[" + std::to_string(bitCounter) + ".." + std::to_string(bitCounter - (kWordBits - 1)) + "] = " + mapName +
             "[" + std::to_string(kWordBits * word + kWordBits - 1) + ".." + std::to_string(kWordBits * word) + "]; ";
    bitCounter -= kWordBits;
  }
  if (page < 0 || page >= kFromPages) return;
  std::string& text = m_pageTranslations[static_cast<std::size_t>(page)];
  std::istringstream tokens(lines);
  std::string token;
  while (tokens >> token) {
    text += token;
    text += ' ';
    if (token.find(';') != std::string::npos) text += '\n';
  }
}

const std::string& RegionInfo::GetFromPageTranslation(int page) const {
  static const std::string kNone;
  if (page < 0 || page >= kFromPages) return kNone;
  return m_pageTranslations[static_cast<std::size_t>(page)];
}
