#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CompressOracle.h"
#include "data/gadroBitBuffer.h"
#include "output/CompressedString.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string EncodeFast(const Bytes& bytes) {
  CompressedString encoder(CompressedString::CapacityHint(static_cast<uint32_t>(bytes.size() * 8)));
  return encoder.Encode(bytes.data(), static_cast<int>(bytes.size()));
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

Bytes RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(random() % alphabet);
  return out;
}

Bytes Periodic(size_t n, size_t period, uint32_t seed) {
  const Bytes unit = RandomBytes(period, seed);
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = unit[i % period];
  return out;
}

// Long zero runs with sparse set bytes, as in an FPGA array bitstream.
Bytes BitstreamLike(size_t n, uint32_t seed, int oneIn = 40) {
  std::mt19937 random(seed);
  Bytes out(n, 0);
  for (auto& b : out)
    if (random() % oneIn == 0) b = static_cast<unsigned char>(1u << (random() % 8));
  return out;
}

// Runs of random lengths over a few byte values: many equally long candidate matches.
Bytes Runs(size_t n, uint32_t seed, int maxRun, int alphabet) {
  std::mt19937 random(seed);
  Bytes out;
  while (out.size() < n) {
    const unsigned char b = static_cast<unsigned char>(random() % alphabet);
    const size_t length = 1 + random() % maxRun;
    for (size_t i = 0; i < length && out.size() < n; ++i) out.push_back(b);
  }
  return out;
}

// Tiles of tileBytes picked from a pool of poolSize random tiles, each with up to three bits
// changed, as array rows repeat configurations.
Bytes Tiles(size_t n, size_t tileBytes, size_t poolSize, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Bytes> pool;
  for (size_t k = 0; k < poolSize; ++k) pool.push_back(BitstreamLike(tileBytes, seed + 1 + static_cast<uint32_t>(k), 3));
  Bytes out;
  while (out.size() < n) {
    Bytes tile = pool[random() % poolSize];
    for (unsigned flips = random() % 4; flips > 0; --flips) tile[random() % tileBytes] ^= 1u << (random() % 8);
    out.insert(out.end(), tile.begin(), tile.end());
  }
  out.resize(n);
  return out;
}

Bytes Concat(std::vector<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(CompressedString, KnownTexts) {
  const struct {
    Bytes input;
    const char* text;
  } cases[] = {
      {Zeros(4), "@40000000000000"},
      {Zeros(16), "@G000000000000me0"},
      {{0, 1, 2, 3, 4, 5, 6, 7}, "@800000W04m04K03E00"},
      {{1, 2, 3, 1, 2, 3, 1, 2, 3, 1}, "@A00008016G02CmH0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeFast(c.input), c.text);
    EXPECT_EQ(compress_oracle::Encode(c.input), c.text);
  }
}

TEST(CompressedString, EmptyInputGivesEmptyText) {
  CompressedString encoder(10);
  EXPECT_EQ(encoder.Encode(nullptr, 0), "");
  gadroBitBuffer empty;
  CompressedString other(10);
  EXPECT_EQ(other.Encode(empty), "");
}

TEST(CompressedString, BufferFormEncodesItsBytes) {
  gadroBitBuffer buffer;
  const Bytes bytes = BitstreamLike(5000, 7);
  for (unsigned char byte : bytes) buffer.AppendByteLsbFirst(byte);
  CompressedString encoder(CompressedString::CapacityHint(5000 * 8));
  EXPECT_EQ(encoder.Encode(buffer), compress_oracle::Encode(bytes));
}

TEST(CompressedString, CapacityHintFollowsTheWriterFormula) {
  EXPECT_EQ(CompressedString::CapacityHint(0), 10);
  EXPECT_EQ(CompressedString::CapacityHint(6), 11);          // c = 1
  EXPECT_EQ(CompressedString::CapacityHint(6 * 75), 86);     // c = 75: one line feed
  EXPECT_EQ(CompressedString::CapacityHint(0xFFFFFFFFu), 725372264);
}

struct Case {
  std::string name;
  Bytes input;
};

std::vector<Case> OracleCases() {
  std::vector<Case> cases;
  for (size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 100, 1000, 8191, 8192, 8193, 9001})
    cases.push_back({"zeros " + std::to_string(n), Zeros(n)});
  for (size_t n : {1, 2, 3, 4, 5, 8, 17, 1000, 8192, 8194, 65536, 65537})
    cases.push_back({"random " + std::to_string(n), RandomBytes(n, static_cast<uint32_t>(n))});
  for (size_t period : {1, 2, 3, 4, 5, 7, 13, 64, 255, 256, 257, 300, 1000, 8191, 8192})
    cases.push_back({"period " + std::to_string(period), Periodic(20000 + period % 3, period, static_cast<uint32_t>(period))});
  for (uint32_t seed = 1; seed <= 4; ++seed)
    cases.push_back({"bitstream " + std::to_string(seed), BitstreamLike(30000 + seed, seed, seed == 4 ? 700 : 40)});
  cases.push_back({"bitstream 65536", BitstreamLike(65536, 11)});
  cases.push_back({"bitstream 65537", BitstreamLike(65537, 12, 300)});
  for (uint32_t seed = 1; seed <= 6; ++seed)
    cases.push_back({"runs " + std::to_string(seed),
                     Runs(20000 + seed, seed, seed % 2 ? 12 : 300, seed <= 3 ? 2 : 3)});
  cases.push_back({"small alphabet", RandomBytes(30000, 5, 2)});
  // Array rows made of a few tile patterns with bits changed: many candidates share four to
  // seven bytes, few share eight, and the input is several times the match index's reach.
  cases.push_back({"tiles", Tiles(70000, 26, 16, 8)});
  // Zero runs longer than the window, so that runs are cut by the window start.
  cases.push_back({"window-long runs",
                   Concat({Zeros(9000), Periodic(50, 7, 3), Zeros(12000), Periodic(50, 7, 3), Zeros(300),
                           RandomBytes(20, 9), Zeros(8500), Periodic(50, 7, 3), Zeros(301)})});
  cases.push_back({"run to the end", Concat({RandomBytes(10, 1), Zeros(700)})});
  cases.push_back({"run one short of the end", Concat({RandomBytes(10, 1), Zeros(700), Bytes{9}})});
  return cases;
}

TEST(CompressedString, MatchesThePlainScanAndDecodes) {
  for (const Case& c : OracleCases()) {
    SCOPED_TRACE(c.name);
    const std::string fast = EncodeFast(c.input);
    ASSERT_EQ(fast, compress_oracle::Encode(c.input));
    Bytes decoded;
    std::string error;
    ASSERT_TRUE(compress_oracle::Decode(fast, decoded, error)) << error;
    EXPECT_EQ(decoded, c.input);
  }
}

// Parts as small as a fraction of the window, so that matches, runs and window starts cross every
// kind of part boundary; the text must be the one of the whole input parsed in one part.
TEST(CompressedString, ParsingInPartsGivesTheSameText) {
  std::vector<Case> cases = OracleCases();
  cases.push_back({"tiles 600000", Tiles(600000, 26, 16, 21)});
  cases.push_back({"window-long runs between tiles",
                   Concat({Tiles(40000, 26, 8, 5), Zeros(30000), Tiles(40000, 26, 8, 6), Zeros(8191),
                           Periodic(9000, 255, 4), Zeros(8193), Tiles(20000, 26, 8, 7)})});
  for (const Case& c : cases) {
    const int length = static_cast<int>(c.input.size());
    const std::string whole = CompressedString(0).Encode(c.input.data(), length, 0);
    for (int partBytes : {1000, 4097, 8191, 20000, 100000}) {
      if (partBytes >= length) continue;
      SCOPED_TRACE(c.name + " in parts of " + std::to_string(partBytes));
      ASSERT_EQ(CompressedString(0).Encode(c.input.data(), length, partBytes), whole);
    }
  }
}

TEST(CompressedString, MatchesThePlainScanOnManySmallInputs) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 600; ++trial) {
    const size_t n = 1 + random() % 600;
    Bytes input;
    switch (trial % 5) {
      case 4: input = Runs(n * 4, random(), 1 + random() % 600, 2); break;
      case 0: input = RandomBytes(n, random(), 1 + random() % 4); break;
      case 1: input = Runs(n, random(), 1 + random() % 20, 1 + random() % 3); break;
      case 2: input = BitstreamLike(n, random(), 2 + random() % 30); break;
      default: input = Periodic(n, 1 + random() % 9, random()); break;
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(EncodeFast(input), compress_oracle::Encode(input));
  }
}

TEST(CompressedString, LinesHoldSeventySixCharacters) {
  for (size_t n : {size_t{200}, size_t{3000}}) {
    const std::string text = EncodeFast(RandomBytes(n, 3));
    size_t lineStart = 1;  // the "@" is not counted
    size_t lines = 0;
    for (size_t i = 1; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      EXPECT_EQ(i - lineStart, 76u) << "line " << lines;
      lineStart = i + 1;
      ++lines;
    }
    EXPECT_LE(text.size() - lineStart, 77u);  // 76 counted characters and the flush character
    EXPECT_GT(lines, 0u);
  }
}

TEST(CompressedString, LineFeedBeforeTheFlushCharacter) {
  // Find an input whose 76th counted character is the last one before the flush character.
  for (size_t n = 1; n < 400; ++n) {
    const Bytes input = RandomBytes(n, 77);
    const std::string text = EncodeFast(input);
    if (text.size() >= 3 && text[text.size() - 2] == '\n' && (text.size() - 3) % 77 == 76) {
      EXPECT_EQ(text, compress_oracle::Encode(input));
      Bytes decoded;
      std::string error;
      ASSERT_TRUE(compress_oracle::Decode(text, decoded, error)) << error;
      EXPECT_EQ(decoded, input);
      return;
    }
  }
  FAIL() << "no input ends with a line feed before the flush character";
}

TEST(CompressedString, MatchesStayWithinLengthAndWindow) {
  const Bytes input = Concat({Zeros(1000), BitstreamLike(20000, 5), Periodic(5000, 9000, 2)});
  const std::string text = EncodeFast(input);
  std::vector<compress_oracle::Block> blocks;
  Bytes decoded;
  std::string error;
  ASSERT_TRUE(compress_oracle::Decode(text, decoded, error, &blocks)) << error;
  ASSERT_EQ(decoded, input);
  ASSERT_FALSE(blocks.empty());
  EXPECT_FALSE(blocks[0].match);
  EXPECT_FALSE(blocks[1].match);  // a thousand zeros: the first match needs four bytes of window
  EXPECT_TRUE(blocks[2].match);
  bool sawFarOffset = false;
  for (const auto& block : blocks) {
    if (!block.match) continue;
    EXPECT_GE(block.length, 4);
    EXPECT_LE(block.length, 255);
    EXPECT_LE(block.offset, 8191);
    sawFarOffset |= block.offset > 4096;
  }
  EXPECT_TRUE(sawFarOffset);
}

TEST(CompressedString, ThousandEqualBytesAreLiteralsThenCappedMatches) {
  const Bytes input(1000, 0xA5);
  std::vector<compress_oracle::Block> blocks;
  Bytes decoded;
  std::string error;
  ASSERT_TRUE(compress_oracle::Decode(EncodeFast(input), decoded, error, &blocks)) << error;
  ASSERT_EQ(decoded, input);
  // 3 + 3 literal bytes (the window holds 3 bytes after the first), then 255, 255, 255, 229.
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_FALSE(blocks[0].match);
  EXPECT_FALSE(blocks[1].match);
  const int lengths[] = {255, 255, 255, 229};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(blocks[2 + i].match);
    EXPECT_EQ(blocks[2 + i].offset, 1);
    EXPECT_EQ(blocks[2 + i].length, lengths[i]);
  }
}

TEST(CompressedString, EqualMatchesTakeTheNearest) {
  // "ABCDE" three times apart, then again: the nearest earlier copy must be chosen.
  const Bytes unit = {'A', 'B', 'C', 'D', 'E'};
  const Bytes input = Concat({unit, RandomBytes(30, 1), unit, RandomBytes(30, 2), unit, RandomBytes(3, 8)});
  std::vector<compress_oracle::Block> blocks;
  Bytes decoded;
  std::string error;
  ASSERT_TRUE(compress_oracle::Decode(EncodeFast(input), decoded, error, &blocks)) << error;
  ASSERT_EQ(decoded, input);
  EXPECT_EQ(EncodeFast(input), compress_oracle::Encode(input));
  int matchAt = -1;
  int position = 0;
  for (const auto& block : blocks) {
    if (block.match && block.length == 5 && position == 70) matchAt = position - block.offset;
    position += block.length;
  }
  EXPECT_EQ(matchAt, 35);
}

}  // namespace
