#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/RegionInfo.h"

namespace {

struct LengthCase {
  int startPage, startWord, endPage, endWord, bits;
};

TEST(RegionSpec, BitLengthCountsStartEndAndPagesBetween) {
  const LengthCase cases[] = {
      {0, 3, 0, 3, 8},   {0, 15, 0, 0, 128}, {5, 9, 5, 2, 64},   {1, 15, 0, 0, 256},
      {1, 0, 0, 15, 16}, {2, 3, 0, 12, 192}, {7, 15, 0, 0, 1024},
  };
  for (const LengthCase& c : cases) {
    RegionInfo::RegionSpec span(c.startPage, c.startWord, c.endPage, c.endWord);
    EXPECT_EQ(span.m_bitLength, c.bits) << c.startPage << "/" << c.startWord << " to " << c.endPage << "/" << c.endWord;
    EXPECT_EQ(span.GetStart(), std::make_pair(c.startPage, c.startWord));
    EXPECT_EQ(span.GetEnd(), std::make_pair(c.endPage, c.endWord));
    EXPECT_EQ(span.m_pageBits, 128);
    EXPECT_EQ(span.m_wordBits, 8);
  }
}

TEST(RegionInfo, PositionGettersFollowTheIndexRule) {
  RegionInfo region;
  EXPECT_EQ(region.GetStartPage(0), 0);
  EXPECT_EQ(region.GetEndWord(3), 0);
  region.AddRegionSpec(4, 9, 3, 2);
  EXPECT_EQ(region.GetStartPage(5), 4);  // the only span answers every index
  region.AddRegionSpec(2, 7, 1, 6);
  EXPECT_EQ(region.GetStartWord(0), 9);
  EXPECT_EQ(region.GetEndPage(1), 1);
  EXPECT_EQ(region.GetEndWord(9), 6);  // past the end: the last span
  EXPECT_EQ(region.GetNumOfSubRegion(), 2);
  EXPECT_EQ(region.GetBitLength(), RegionInfo::RegionSpec(4, 9, 3, 2).m_bitLength +
                                       RegionInfo::RegionSpec(2, 7, 1, 6).m_bitLength);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text does not end with a line end";
  return lines;
}

RegionInfo MappedRegion(const std::string& name, int sp, int sw, int ep, int ew) {
  RegionInfo region;
  region.SetName(name);
  region.AddRegionSpec(sp, sw, ep, ew);
  region.GetMap("Buff128");
  return region;
}

TEST(RegionInfo, OneWordRegionMapsOneLineOnItsPage) {
  const RegionInfo region = MappedRegion("A", 0, 3, 0, 3);
  EXPECT_EQ(region.GetFromPageTranslation(0), "A[7..0] = Buff128[31..24]; \n");
  for (int page = 1; page < 8; ++page) EXPECT_EQ(region.GetFromPageTranslation(page), "") << page;
  EXPECT_EQ(region.m_mapName, "Buff128");
}

TEST(RegionInfo, TwoPageRegionMapsHighBitsToTheStartPage) {
  const RegionInfo region = MappedRegion("R", 1, 15, 0, 0);
  const std::vector<std::string> page1 = Lines(region.GetFromPageTranslation(1));
  const std::vector<std::string> page0 = Lines(region.GetFromPageTranslation(0));
  ASSERT_EQ(page1.size(), 16u);
  ASSERT_EQ(page0.size(), 16u);
  EXPECT_EQ(page1.front(), "R[255..248] = Buff128[127..120]; ");
  EXPECT_EQ(page1.back(), "R[135..128] = Buff128[7..0]; ");
  EXPECT_EQ(page0.front(), "R[127..120] = Buff128[127..120]; ");
  EXPECT_EQ(page0.back(), "R[7..0] = Buff128[7..0]; ");
}

TEST(RegionInfo, RegionOverThreePagesWalksDownThroughThePageBetween) {
  const RegionInfo region = MappedRegion("W", 2, 3, 0, 12);  // 192 bits
  const std::vector<std::string> page2 = Lines(region.GetFromPageTranslation(2));
  const std::vector<std::string> page1 = Lines(region.GetFromPageTranslation(1));
  const std::vector<std::string> page0 = Lines(region.GetFromPageTranslation(0));
  ASSERT_EQ(page2.size(), 4u);
  ASSERT_EQ(page1.size(), 16u);
  ASSERT_EQ(page0.size(), 4u);
  EXPECT_EQ(page2.front(), "W[191..184] = Buff128[31..24]; ");
  EXPECT_EQ(page2.back(), "W[167..160] = Buff128[7..0]; ");
  EXPECT_EQ(page1.front(), "W[159..152] = Buff128[127..120]; ");
  EXPECT_EQ(page1.back(), "W[39..32] = Buff128[7..0]; ");
  EXPECT_EQ(page0.front(), "W[31..24] = Buff128[127..120]; ");
  EXPECT_EQ(page0.back(), "W[7..0] = Buff128[103..96]; ");
}

TEST(RegionInfo, GetMapRebuildsAndCopiesKeepTheTranslations) {
  RegionInfo region = MappedRegion("A", 0, 3, 0, 3);
  region.GetMap("Buff128");
  EXPECT_EQ(region.GetFromPageTranslation(0), "A[7..0] = Buff128[31..24]; \n");
  const RegionInfo copy = region;
  region.ClearMap();
  EXPECT_EQ(region.GetFromPageTranslation(0), "");
  EXPECT_EQ(copy.GetFromPageTranslation(0), "A[7..0] = Buff128[31..24]; \n");
  EXPECT_EQ(copy.GetFromPageTranslation(8), "");
}

}  // namespace
