#include <gtest/gtest.h>

#include <list>
#include <string>

#include "TestFiles.h"
#include "device/BoundaryScan.h"
#include "host/DefConfig.h"

namespace {

class BoundaryScan : public ::testing::Test {
 protected:
  void SetUp() override { DefResetAll(); }
  void TearDown() override { DefResetAll(); }
  // The patterns for the configured device, as a generation builds them.
  bool Build(int startOffset, int endRemain, const std::list<int>& positions) {
    gadroAnalogBsr analog;
    analog.startOffset = startOffset;
    analog.endPortRemain = endRemain;
    analog.positions = positions;
    return gadroBuildBoundaryScan(bsr, gadroReadDeviceProfile(), analog, &store);
  }
  void UseGeometry(const std::string& name, const std::string& content) {
    DefSetVariable("GEOMETRY_FILE", WriteScratchFile(name, content));
  }
  std::string Length() const {
    const rpParameter* length = FindValue(store, "BsrLength");
    return length ? length->m_text : "(unset)";
  }
  gadroBoundaryScan bsr;
  ParameterMap store;
};

std::string Repeat(const std::string& unit, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += unit;
  return out;
}

TEST_F(BoundaryScan, NoDeviceGivesFalseAndNoParameters) {
  DefSetVariable("GEOMETRY_FILE", "/nonexistent/device.geo");
  EXPECT_FALSE(Build(0, 0, {}));
  EXPECT_TRUE(store.empty());
}

TEST_F(BoundaryScan, GroupsFollowTheTileGeometry) {
  const struct {
    int rows, cols, groups;
  } cases[] = {{10, 12, 26}, {2, 3, 0}, {3, 4, 4}, {3, 3, 2}, {2, 5, 2}, {7, 9, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    store.clear();
    UseGeometry("grid" + std::to_string(c.rows) + "x" + std::to_string(c.cols) + ".geo",
                "ROWS " + std::to_string(c.rows) + "\nCOLS " + std::to_string(c.cols) + "\n");
    ASSERT_TRUE(Build(5, 5, {1, 2, 3}));  // analog data apply to one family only
    EXPECT_EQ(Length(), std::to_string(3 * c.groups));
    const struct {
      const char* name;
      gadroBitBuffer& buffer;
      const char* group;
    } variants[] = {{"BsrInitPattern", bsr.m_bsrPattern, "001"},
                    {"BsrInitPattern_O0", bsr.m_bsrPatternO0, "011"},
                    {"BsrInitPattern_O1", bsr.m_bsrPatternO1, "110"},
                    {"BsrInitPattern_Ot", bsr.m_bsrPatternOt, "101"}};
    for (const auto& v : variants) {
      EXPECT_EQ(v.buffer.GetBitCount(), 3u * c.groups) << v.name;
      EXPECT_EQ(v.buffer.size(), (3u * c.groups + 7) / 8) << v.name;
      EXPECT_EQ(BitsOf(v.buffer, v.buffer.GetBitCount()), Repeat(v.group, c.groups)) << v.name;
      const rpParameter* value = FindValue(store, v.name);
      ASSERT_NE(value, nullptr) << v.name;
      EXPECT_EQ(value->m_buffer, &v.buffer) << v.name;
      EXPECT_FALSE(value->m_compressed) << v.name;
    }
  }
}

TEST_F(BoundaryScan, SetIoChoosesTheInitialPattern) {
  UseGeometry("setio.geo", "ROWS 4\nCOLS 4\n");
  const struct {
    const char* value;  // null: variable absent
    gadroBitBuffer* expected;
  } cases[] = {{"1", &bsr.m_bsrPatternO1}, {"0", &bsr.m_bsrPatternO0},
               {"USER", &bsr.m_bsrPattern}, {nullptr, &bsr.m_bsrPattern}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "absent");
    if (c.value)
      DefSetVariable("PRG_BSR_SET_IO", c.value);
    else
      DefRemoveVariable("PRG_BSR_SET_IO");
    ASSERT_TRUE(Build(0, 0, {}));
    EXPECT_EQ(FindValue(store, "BsrInitPattern")->m_buffer, c.expected);
    EXPECT_EQ(bsr.m_bsrPattern.GetBitCount(), 18u);  // a repeated call starts afresh
  }
}

TEST_F(BoundaryScan, AnalogFamilyAddsGroupsAndSingleCells) {
  DefSetVariable("FAM_MKT", "KORVAS");
  // 3 rows, 10 columns: row and column groups give 1 + 4 + 1 = 6 groups after the analog part.
  // Row 0 is scanned from column 7 down to 1: columns 5, 4 and 1 qualify ("AGND" counts, and so
  // does a pad without name); "GND1", "VAREF" and macro type 27 do not; columns 8 and 0 are out.
  UseGeometry("analog.geo",
              "ROWS 3\nCOLS 10\n"
              "CELL 8 0 28 IO8\nCELL 7 0 27 X\nCELL 5 0 49 AGND\nCELL 4 0 31\nCELL 3 0 29 GND1\n"
              "CELL 2 0 50 VAREF\nCELL 1 0 30 IO1\nCELL 0 0 28 IO0\nCELL 4 1 28 IO41\n");
  const struct {
    int startOffset, endRemain;
    std::list<int> positions;
    int bits;
  } cases[] = {
      {2, 1, {}, 9 + 3 + 18},                      // remaining goes negative: no extra cells
      {0, 0, {1, 2, 3, 4, 5, 6}, 3 + 2 + 18},      // 6 - 3 = 3 remaining: 2 cells more
      {-1, -4, {1, 2, 3, 4}, 3 + 0 + 18},          // 1 remaining: none; negative counts add nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits));
    ASSERT_TRUE(Build(c.startOffset, c.endRemain, c.positions));
    EXPECT_EQ(Length(), std::to_string(c.bits));
    EXPECT_EQ(bsr.m_bsrPatternOt.GetBitCount(), static_cast<uint32_t>(c.bits));
  }
  // The first case in full: 2 groups, 3 single cells, 1 group, then 6 groups.
  ASSERT_TRUE(Build(2, 1, {}));
  EXPECT_EQ(BitsOf(bsr.m_bsrPatternO1, 30), "110110" "111" "110" + Repeat("110", 6));
  EXPECT_EQ(BitsOf(bsr.m_bsrPattern, 30), "001001" "111" "001" + Repeat("001", 6));
}

}  // namespace
