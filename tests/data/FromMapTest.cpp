#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "output/HexString.h"

using namespace datatest;

namespace {

class FromMapTest : public ::testing::Test {
 protected:
  HostScope host;
  DataRun probe;

  std::vector<gadroBitBuffer> Images() { return {probe.from.m_fromPages.begin(), probe.from.m_fromPages.end()}; }
};

// Page k of the fixtures holds the bytes k0..kF, word w first in the buffer.
std::vector<unsigned char> PageBytes(int k) {
  std::vector<unsigned char> bytes;
  for (int w = 0; w < 16; ++w) bytes.push_back(static_cast<unsigned char>((k << 4) | w));
  return bytes;
}

TEST_F(FromMapTest, ImagesAndMaskComeFromTheFromMapsOnly) {
  ASSERT_TRUE(probe.readFromMap(Fixture("from_images.xml")));
  EXPECT_EQ(probe.from.m_fromAddressMask, "#00000001");  // the second section's pattern does not count
  const std::vector<gadroBitBuffer> images = Images();
  ASSERT_EQ(images.size(), 3u);  // the lower-case "from" map adds nothing

  EXPECT_EQ(images[0].GetBytes(), PageBytes(0));
  EXPECT_EQ(images[0].GetBitCount(), 128u);

  ASSERT_EQ(images[1].size(), 128u);
  std::vector<unsigned char> allPages;
  for (int k = 7; k >= 0; --k) {
    const std::vector<unsigned char> page = PageBytes(k);
    allPages.insert(allPages.end(), page.begin(), page.end());
  }
  EXPECT_EQ(images[1].GetBytes(), allPages);

  EXPECT_EQ(images[2].GetBytes(), PageBytes(1));
}

TEST_F(FromMapTest, RegionsTranslationsAndAesSections) {
  probe.security.m_aesKeys.push_back(KeyBuffer(Block{}));  // a design key stays first
  ASSERT_TRUE(probe.readFromMap(Fixture("from_regions_aes.xml")));
  EXPECT_EQ(probe.from.m_fromAddressMask, "#00000011");

  ASSERT_EQ(probe.from.m_fromRegions.size(), 3u);
  const auto& regions = probe.from.m_fromRegions;
  EXPECT_EQ(probe.param("FromPage0Translation"), regions[0].GetFromPageTranslation(0) + "\n" +
                                                     regions[1].GetFromPageTranslation(0) + "\n" +
                                                     regions[2].GetFromPageTranslation(0) + "\n");
  EXPECT_EQ(probe.param("FromPage1Translation"), regions[1].GetFromPageTranslation(1) + "\n");
  EXPECT_EQ(probe.param("FromPage0Translation").substr(0, 29), "A[7..0] = Buff128[31..24]; \n\n");
  for (int page = 2; page < 8; ++page) {
    EXPECT_EQ(probe.param("FromPage" + std::to_string(page) + "Translation"), "") << page;
  }

  struct TagCase {
    int region;
    const char* tag;
    const char* expected;
  };
  const TagCase tags[] = {
      {1, "region_name", "A"},         {2, "x_region_length", "224"}, {3, "region_length", "24"},
      {2, "region_start_page", "1"},   {2, "region_start_word", "15"}, {3, "region_start_word", "2"},
      {2, "region_end_page", "0"},     {2, "region_end_word", "4"},    {1, "region", ""},
      {4, "region_name", ""},          {0, "region_name", ""},
  };
  for (const TagCase& c : tags) {
    std::string out = ">";
    probe.insertFromRegionInfo(c.region, c.tag, out);
    EXPECT_EQ(out, std::string(">") + c.expected) << c.region << " " << c.tag;
  }

  // Empty section: no key; blank section: an empty key; then the 128-bit key.
  const std::vector<gadroBitBuffer> keys(probe.security.m_aesKeys.begin(), probe.security.m_aesKeys.end());
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(BlockAt(keys[0], 0), Block{});
  EXPECT_TRUE(keys[1].empty());
  EXPECT_EQ(keys[2].GetBitCount(), 128u);
  EXPECT_EQ(BlockAt(keys[2], 0), SampleKey());
}

TEST_F(FromMapTest, BadFilesFailAndKeepWhatWasRead) {
  // Each refusal adds messages that name the file and what is wrong in it.
  std::size_t seen = 0;
  auto expectReported = [&](const std::string& file, const char* fault) {
    const std::string added = host.messages().substr(seen);
    seen = host.messages().size();
    EXPECT_NE(added.find(file), std::string::npos) << added;
    EXPECT_NE(added.find(fault), std::string::npos) << added;
  };

  EXPECT_FALSE(probe.readFromMap(Fixture("from_malformed.xml")));
  expectReported(Fixture("from_malformed.xml"), "not well-formed");
  EXPECT_FALSE(probe.readFromMap(Fixture("does_not_exist.xml")));
  expectReported(Fixture("does_not_exist.xml"), "cannot be read");
  EXPECT_TRUE(probe.from.m_fromPages.empty());

  EXPECT_FALSE(probe.readFromMap(Fixture("from_short_token.xml")));
  expectReported(Fixture("from_short_token.xml"), "characters, 128 expected");
  EXPECT_EQ(probe.from.m_fromPages.size(), 1u);

  EXPECT_FALSE(probe.readFromMap(Fixture("aes_short_token.xml")));
  expectReported(Fixture("aes_short_token.xml"), "characters, 128 expected");
  EXPECT_TRUE(probe.security.m_aesKeys.empty());

  EXPECT_FALSE(probe.readFromMap(Fixture("from_nine_tokens.xml")));
  expectReported(Fixture("from_nine_tokens.xml"), "at most 8");
}

// Maps that once made a broken program: the region names are declared in the program as they stand,
// and an image without pages or a map without regions declares empty arrays.
TEST(FromMapRules, MapsThatWouldBreakTheProgramAreRefused) {
  const std::string page(128, '1');
  const std::string image = "<section>- - - - - - - " + page + "</section>";
  auto region = [](const std::string& name, const std::string& start, const std::string& end) {
    return "<region name=\"" + name + "\"><rStart " + start + "/><rEnd " + end + "/></region>";
  };
  const std::string low = region("Low", "page=\"0\" word=\"3\"", "page=\"0\" word=\"0\"");
  const struct {
    const char* name;
    std::string map;  // content of the FROM map element
    const char* message;
  } cases[] = {
      {"empty name", region("", "page=\"1\" word=\"0\"", "page=\"1\" word=\"0\"") + image,
       "region name \"\" cannot be declared in a STAPL program: an empty name"},
      {"name with a space", region("SER NUM", "page=\"1\" word=\"0\"", "page=\"1\" word=\"0\"") + image,
       "region name \"SER NUM\" cannot be declared in a STAPL program: a name holds only letters"},
      {"statements in a name",
       region("X[7..0] = $FF; EXIT 0; '", "page=\"1\" word=\"0\"", "page=\"1\" word=\"0\"") + image,
       "region name \"X[7..0] = $FF; EXIT 0; '\" cannot be declared"},
      {"name starting with a digit", region("9A", "page=\"1\" word=\"0\"", "page=\"1\" word=\"0\"") + image,
       "a name starts with a letter"},
      {"name of 33 characters", region(std::string(33, 'N'), "page=\"1\" word=\"0\"", "page=\"1\" word=\"0\"") + image,
       "a name has at most 32 characters, this one 33"},
      {"keyword as a name", region("Drscan", "page=\"1\" word=\"0\"", "page=\"1\" word=\"0\"") + image,
       "a word of the STAPL language is no name"},
      {"the page buffer's name", region("BUFF128", "page=\"1\" word=\"0\"", "page=\"1\" word=\"0\"") + image,
       "region name \"BUFF128\" is the name of the FROM page buffer"},
      {"name given twice", low + region("low", "page=\"1\" word=\"0\"", "page=\"1\" word=\"0\"") + image,
       "region name \"low\" is given twice"},
      {"overlapping regions", low + region("Mac", "page=\"1\" word=\"2\"", "page=\"0\" word=\"3\"") + image,
       "region \"Mac\" (page 1 word 2 to page 0 word 3) overlaps region \"Low\""},
      {"page not a number", region("Mac", "page=\"one\" word=\"2\"", "page=\"1\" word=\"0\"") + image,
       "region \"Mac\": rStart page \"one\" is not a decimal number"},
      {"word not a number", region("Mac", "page=\"1\" word=\"2\"", "page=\"1\" word=\"0x0\"") + image,
       "region \"Mac\": rEnd word \"0x0\" is not a decimal number"},
      {"no region", image, "holds FROM images but names no region"},
      {"empty section", low + "<section></section>", "FROM section 1 holds no page"},
      {"every page absent", low + "<section>- - - - - - - -</section>", "FROM section 1 holds no page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostScope host;
    DataRun probe;
    const std::string file = WriteTempFile("rules.xml", "<fromMap><map name=\"FROM\">" + c.map + "</map></fromMap>");
    EXPECT_FALSE(probe.readFromMap(file));
    EXPECT_NE(host.messages().find(c.message), std::string::npos) << host.messages();
    EXPECT_NE(host.messages().find(file), std::string::npos) << host.messages();
  }

  // Positions read as decimal numbers around blanks; an absent one reads as 0.
  HostScope host;
  DataRun probe;
  const std::string file = WriteTempFile(
      "rules.xml", "<fromMap><map name=\"FROM\">" + region("Low", "page=\" 1 \" word=\"+2\"", "word=\"0\"") +
                       region("High", "page=\"7\" word=\"15\"", "page=\"7\" word=\"15\"") + image + "</map></fromMap>");
  ASSERT_TRUE(probe.readFromMap(file)) << host.messages();
  ASSERT_EQ(probe.from.m_fromRegions.size(), 2u);
  EXPECT_EQ(probe.from.m_fromRegions[0].GetBitLength(), 24 + 128);
}

// The encrypted form of one image under a key, computed with the oracle: per present page,
// ascending, the cipher block of the page and the cipher block of the tag on the same chain.
std::vector<Block> ExpectedEncryption(const gadroBitBuffer& image, const std::string& mask, const Block& key) {
  std::vector<Block> blocks;
  std::size_t position = image.size();
  for (int page = 0; page < 8 && position > 0; ++page) {
    if (mask[8 - page] != '1') continue;
    Block plain{};
    for (int k = 0; k < 16; ++k) plain[k] = image[--position];
    const Block c1 = AesEncrypt(key, plain);
    Block tag{};
    tag[15] = static_cast<unsigned char>(page);
    blocks.push_back(c1);
    blocks.push_back(AesEncrypt(key, Xor(c1, tag)));
  }
  return blocks;
}

std::vector<Block> AllBlocks(const gadroBitBuffer& buffer) {
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < buffer.size() / 16; ++i) blocks.push_back(BlockAt(buffer, i));
  return blocks;
}

TEST_F(FromMapTest, EncryptedImagesKeepTheirOrderAndUseOneKeyEach) {
  ASSERT_TRUE(probe.readFromMap(Fixture("from_pages_0_3.xml")));
  const std::vector<gadroBitBuffer> plain = Images();
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(plain[0].size(), 32u);

  DataRun second;
  Block otherKey = SampleKey();
  otherKey[0] ^= 0xFF;
  second.security.m_aesKeys.push_back(KeyBuffer(SampleKey()));
  second.security.m_aesKeys.push_back(KeyBuffer(otherKey));
  second.security.m_encryptFrom = true;
  ASSERT_TRUE(second.readFromMap(Fixture("from_pages_0_3.xml")));
  const std::vector<gadroBitBuffer> images(second.from.m_fromPages.begin(), second.from.m_fromPages.end());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].GetBitCount(), 512u);
  EXPECT_EQ(AllBlocks(images[0]), ExpectedEncryption(plain[0], "#00001001", SampleKey()));
  EXPECT_EQ(AllBlocks(images[1]), ExpectedEncryption(plain[1], "#00001001", otherKey));
  EXPECT_EQ(second.security.m_aesKey.get(), nullptr);
}

TEST_F(FromMapTest, EncryptionWithoutEnoughKeysIsRefused) {
  probe.security.m_encryptFrom = true;
  EXPECT_FALSE(probe.readFromMap(Fixture("from_pages_0_3.xml")));
  EXPECT_NE(host.messages().find("AES key"), std::string::npos) << host.messages();
  EXPECT_NE(host.messages().find(Fixture("from_pages_0_3.xml")), std::string::npos) << host.messages();

  // Two keys known, three images: image 2 would have no key.
  DataRun second;
  second.security.m_encryptFrom = true;
  second.security.m_aesKeys.push_back(KeyBuffer(SampleKey()));
  second.security.m_aesKeys.push_back(KeyBuffer(SampleKey()));
  EXPECT_FALSE(second.readFromMap(Fixture("from_images.xml")));
  EXPECT_NE(host.messages().find("3 FROM images but only 2 AES keys"), std::string::npos) << host.messages();
}

TEST_F(FromMapTest, EncryptFromFollowsTheMaskAndPadsShortKeys) {
  gadroBitBuffer image;
  for (int i = 0; i < 32; ++i) image.AppendBits(static_cast<uint32_t>(i * 7 + 1), 8);

  probe.from.m_fromAddressMask = "#00000000";
  gadroBitBuffer none;
  ASSERT_TRUE(probe.encryptFrom(none, image, KeyBuffer(SampleKey())));
  EXPECT_TRUE(none.empty());

  probe.from.m_fromAddressMask = "#00000001";
  gadroBitBuffer onePage;
  ASSERT_TRUE(probe.encryptFrom(onePage, image, KeyBuffer(SampleKey())));
  EXPECT_EQ(onePage.size(), 32u);
  EXPECT_EQ(AllBlocks(onePage), ExpectedEncryption(image, "#00000001", SampleKey()));

  // An 8-byte key buffer: its bytes by the block rule, then zero bytes.
  gadroBitBuffer shortKey;
  for (int i = 0; i < 8; ++i) shortKey.AppendBits(0x11U * static_cast<uint32_t>(i + 1), 8);
  Block padded{};
  for (int k = 0; k < 8; ++k) padded[k] = shortKey[7 - k];
  gadroBitBuffer withShortKey;
  ASSERT_TRUE(probe.encryptFrom(withShortKey, image, shortKey));
  EXPECT_EQ(AllBlocks(withShortKey), ExpectedEncryption(image, "#00000001", padded));
  EXPECT_EQ(probe.security.m_aesKey.get(), nullptr);
}

class PrepareFromTest : public FromMapTest {
 protected:
  void SetUp() override { ASSERT_TRUE(probe.readFromMap(Fixture("from_pages_0_3.xml"))); }
  std::string Hex(const gadroBitBuffer& buffer) {
    return HexString(buffer.GetBytes(), static_cast<int>(buffer.GetBitCount()), "").GetStr();
  }
};

TEST_F(PrepareFromTest, NothingStoredWithoutImages) {
  EXPECT_EQ(probe.prepareFrom(), GadroErrorCode::eSuccess);
  EXPECT_EQ(probe.param("FromSize"), "<absent>");
}

TEST_F(PrepareFromTest, OneImageGoesUnderFrom) {
  gadroBitBuffer& image = probe.from.m_fromPages.back();
  probe.from.m_fromFilePages = {&image};
  EXPECT_EQ(probe.prepareFrom(), GadroErrorCode::eSuccess);
  EXPECT_EQ(probe.param("FromSize"), "256");
  EXPECT_EQ(probe.param("FromAddressMask"), "#00001001");
  EXPECT_EQ(probe.param("From"), Hex(image));
  EXPECT_EQ(probe.param("From_1"), "<absent>");
}

TEST_F(PrepareFromTest, SeveralImagesAreNumberedAndEncryptedFilesGetAZeroImage) {
  gadroBitBuffer& first = probe.from.m_fromPages.front();
  gadroBitBuffer& second = probe.from.m_fromPages.back();
  probe.from.m_fromFilePages = {&second, &first};
  EXPECT_EQ(probe.prepareFrom(), GadroErrorCode::eSuccess);
  EXPECT_EQ(probe.param("From_1"), Hex(second));
  EXPECT_EQ(probe.param("From_2"), Hex(first));
  EXPECT_EQ(probe.param("From"), "<absent>");

  probe.security.m_encryptFrom = true;
  probe.security.m_aesKeys.push_back(KeyBuffer(SampleKey()));
  EXPECT_EQ(probe.prepareFrom(), GadroErrorCode::eSuccess);
  gadroBitBuffer zeroImage;
  for (int i = 0; i < 128; ++i) zeroImage.AppendBits(0, 8);
  gadroBitBuffer expected;
  for (const Block& block : ExpectedEncryption(zeroImage, "#00001001", SampleKey())) {
    gadroAppendBlock(expected, block.data());
  }
  EXPECT_EQ(probe.param("From"), Hex(expected));
}

}  // namespace

namespace {

// A position outside the eight pages of sixteen words is refused: it would address no FROM bit,
// and huge values made the page walk and the bit length run away. So is a region ending above its
// start, whose bit length would be negative.
TEST(FromRegionBounds, PositionsOutsideTheFromOrBackwardsAreRefused) {
  struct Case {
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {"page=\"8\" word=\"0\"", "page=\"0\" word=\"0\""},
      {"page=\"1\" word=\"16\"", "page=\"0\" word=\"0\""},
      {"page=\"0\" word=\"3\"", "page=\"0\" word=\"-1\""},
      {"page=\"2000000000\" word=\"15\"", "page=\"-2000000000\" word=\"0\""},
      {"page=\"0\" word=\"2000000000\"", "page=\"0\" word=\"0\""},
      // inside the FROM, but ending above the start
      {"page=\"0\" word=\"3\"", "page=\"0\" word=\"5\""},
      {"page=\"1\" word=\"15\"", "page=\"2\" word=\"0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.end);
    HostScope host;
    DataRun probe;
    const std::string xml = std::string("<fromMap><map name=\"FROM\">") +
                            "<region name=\"OK\"><rStart page=\"7\" word=\"15\"/>" +
                            "<rEnd page=\"0\" word=\"0\"/></region>" + "<region name=\"BAD\"><rStart " + c.start +
                            "/><rEnd " + c.end + "/></region></map></fromMap>";
    const std::string file = WriteTempFile("region_bounds.xml", xml);
    EXPECT_FALSE(probe.readFromMap(file));
    EXPECT_NE(host.messages().find("region \"BAD\""), std::string::npos) << host.messages();
    ASSERT_EQ(probe.from.m_fromRegions.size(), 1u);  // the region read before stays
    EXPECT_EQ(probe.from.m_fromRegions[0].GetBitLength(), 1024);
  }
}

}  // namespace
