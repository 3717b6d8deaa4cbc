#pragma once
// One FROM region of a FROM map: its start/end pairs, its bit length and the STAPL lines that copy
// it out of the 128-bit page buffer, page by page.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class RegionInfo {
 public:
  class RegionSpec {
   public:
    RegionSpec(int startPage, int startWord, int endPage, int endWord);
    std::pair<int, int> GetStart() const;
    std::pair<int, int> GetEnd() const;

    int32_t m_startPage;
    int32_t m_startWord;
    int32_t m_endPage;
    int32_t m_endWord;
    int32_t m_bitLength;
    int32_t m_pageBits;
    int32_t m_wordBits;
  };

  RegionInfo();
  void SetName(const std::string& name);
  const std::string& GetName() const;
  void AddRegionSpec(int startPage, int startWord, int endPage, int endWord);
  int GetNumOfSubRegion() const;
  int GetBitLength() const;
  int GetStartPage(int index) const;
  int GetStartWord(int index) const;
  int GetEndPage(int index) const;
  int GetEndWord(int index) const;
  void GetMap(const std::string& mapName);
  void ClearMap();
  void AddMappingCode(int page, int highWord, int lowWord, const std::string& mapName, int& bitCounter);
  const std::string& GetFromPageTranslation(int page) const;

  std::string m_name;
  std::string m_mapName;
  std::vector<RegionSpec> m_specs;
  std::vector<std::string> m_pageTranslations;
};
