#include <string>

#include "HostTestSupport.h"
#include "host/Tilmor.h"

class GeometryTest : public HostTest {};

TEST_F(GeometryTest, AnswersTheDieGeometryWithDefaultsForUnlistedCells) {
  DefSetVariable("GEOMETRY_FILE", WriteFile("d.geo",
                                            "# test die\n"
                                            "ROWS 10\n"
                                            "COLS 12\n"
                                            "CELL 9 0 28 GNDQ   # comment\n"
                                            "CELL 8 0 0x1D \"IO 8\"\n"
                                            "CELL 3 4 49\n"));
  Tilmor* world = TilmorGetWorld();
  ASSERT_NE(world, nullptr) << AllPrinted();
  EXPECT_EQ(world->GetNumTileRows(), 10);
  EXPECT_EQ(world->GetNumTileCols(), 12);
  EXPECT_EQ(world->GetMtypeOfLoc(9, 0).code, 28);
  EXPECT_STREQ(world->GetPadNameFromIoLoc(9, 0), "GNDQ");
  EXPECT_EQ(world->GetMtypeOfLoc(8, 0).code, 29);
  EXPECT_STREQ(world->GetPadNameFromIoLoc(8, 0), "IO 8");
  EXPECT_EQ(world->GetMtypeOfLoc(3, 4).code, 49);
  EXPECT_STREQ(world->GetPadNameFromIoLoc(3, 4), "");
  EXPECT_EQ(world->GetMtypeOfLoc(1, 1).code, 0);
  EXPECT_EQ(world->GetMtypeOfLoc(-1, 500).code, 0);
  EXPECT_STREQ(world->GetPadNameFromIoLoc(-1, 500), "");
  EXPECT_EQ(TilmorGetWorld(), world);  // cached
}

TEST_F(GeometryTest, FollowsTheDieAndTheFile) {
  DefSetVariable("ZELVO_SW_ROOTDIR", Dir());
  WriteFile("geometry/SMALL.geo", "ROWS 2\nCOLS 3\n");
  WriteFile("geometry/LARGE.geo", "ROWS 40\nCOLS 50\n");
  EXPECT_EQ(TilmorGetWorld(), nullptr);  // no die
  DefSetVariable("DIE", "SMALL");
  ASSERT_NE(TilmorGetWorld(), nullptr);
  EXPECT_EQ(TilmorGetWorld()->GetNumTileCols(), 3);
  DefLoadTable(9, "DIE", "LARGE");
  ASSERT_NE(TilmorGetWorld(), nullptr);
  EXPECT_EQ(TilmorGetWorld()->GetNumTileCols(), 50);
  DefUnloadTable(9, "DIE");

  WriteFile("geometry/SMALL.geo", "ROWS 2\nCOLS 300\n");
  ASSERT_NE(TilmorGetWorld(), nullptr);
  EXPECT_EQ(TilmorGetWorld()->GetNumTileCols(), 300);
  DefSetVariable("DIE", "ABSENT");
  EXPECT_EQ(TilmorGetWorld(), nullptr);
  // The run that needs it fails; the message must say which file was missing.
  EXPECT_NE(AllPrinted().find("ERROR: " + Dir() + "/geometry/ABSENT.geo: cannot open the geometry file"),
            std::string::npos)
      << AllPrinted();
}

TEST_F(GeometryTest, MalformedFilesGiveNullAndNameFileAndLine) {
  struct Case {
    const char* content;
    const char* expected;
  };
  const Case cases[] = {
      {"ROWS 10\nCOLS 12\nCELL 12 0 28 IO\n", ":3: cell 12 0 outside the 12 x 10 grid"},
      {"CELL 1 10 28 IO\nROWS 10\nCOLS 12\n", ":1: cell 1 10 outside the 12 x 10 grid"},
      {"ROWS ten\nCOLS 12\n", ":1:6: bad row count"},
      {"ROWS 10\nCOLS -4\n", ":2:6: bad column count"},
      {"ROWS 10\nCOLS 12\nROWS 11\n", ":3: repeated ROWS (first at line 1)"},
      {"ROWS 10 11\nCOLS 12\n", ":1:1: ROWS needs one number; the line has 2 fields after ROWS"},
      {"ROWS 10\nCOLS 12\nCELL 1 1\n",
       ":3:1: CELL needs <col> <row> <macro type code> [<pad name>]; the line has 2 fields after CELL"},
      {"ROWS 10\nCOLS 12\nCELL 1 1 x2 IO\n", ":3:10: bad macro type code"},
      {"ROWS 10\nCOLS 12\nCELL 1 1 2 A\nCELL 1 1 3 B\n", ":4:1: repeated cell 1 1"},
      {"ROWS 10\nCOLS 12\n  TILE 1 1\n", ":3:3: unknown keyword (ROWS, COLS or CELL expected)"},
      {"ROWS 10\n# no columns\n", ":2: missing COLS"},
      {"ROWS 10\nCOLS 12\nCELL 1 1 2 \"IO\n", ":3: unterminated quote opened at column 12"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    m_printed.clear();
    const std::string path = WriteFile("bad" + std::to_string(index++) + ".geo", c.content);
    DefSetVariable("GEOMETRY_FILE", path);
    EXPECT_EQ(TilmorGetWorld(), nullptr);
    EXPECT_EQ(TilmorGetWorld(), nullptr);
    ASSERT_EQ(m_printed.size(), 2u);
    EXPECT_NE(m_printed[0].find(path + c.expected), std::string::npos) << m_printed[0];
  }
}
