// gadro's own generated STAPL file, read by the player: it loads without a single refusal, and its
// compressed arrays decode to their declared lengths.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "CompressOracle.h"
#include "CompressedArray.h"
#include "PlayerTestSupport.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"

namespace {

std::string GenerateSmall()
{
    const std::filesystem::path folder = std::filesystem::path(GADRO_BINARY_DIR) / "tests" / "stapl_generated";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "small.stp";
    const CommandResult run = RunGadro("generate " + Quote(std::string(GADRO_SOURCE_DIR) + "/examples/designs/small/job.toml") +
                                       " -o " + Quote(file.string()));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return file.string();
}

TEST(GeneratedFile, LoadsWithoutRefusal)
{
    const std::string file = GenerateSmall();
    std::vector<stapl::Diagnostic> errors;
    const auto program = stapl::LoadFile(file, errors);
    for (const stapl::Diagnostic& e : errors)
        ADD_FAILURE() << e.ToString();
    ASSERT_NE(program, nullptr);
    std::set<std::string> names;
    for (const stapl::ActionInfo& action : stapl::Actions(*program))
        names.insert(action.name);
    EXPECT_TRUE(names.count("PROGRAM"));
    EXPECT_TRUE(names.count("VERIFY"));
}

TEST(GeneratedFile, CompressedArraysDecodeToTheirDeclaredLength)
{
    const std::string text = ReadWholeFile(GenerateSmall());
    const std::regex declaration("BOOLEAN +([A-Z0-9_]+)\\[([0-9]+)\\] *= *@([^;]*);");
    int arrays = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != std::sregex_iterator(); ++it) {
        ++arrays;
        std::string digits;
        for (char c : (*it)[3].str()) {
            if (!std::isspace(static_cast<unsigned char>(c)))
                digits += c;
        }
        const std::size_t bits = std::stoul((*it)[2]);
        std::vector<unsigned char> decoded;
        std::string error;
        ASSERT_TRUE(stapl::DecodeCompressedArray(digits, decoded, error)) << (*it)[1] << ": " << error;
        EXPECT_EQ(decoded.size(), (bits + 7) / 8) << (*it)[1];
        std::vector<unsigned char> oracle;
        ASSERT_TRUE(compress_oracle::Decode("@" + digits, oracle, error)) << error;
        EXPECT_EQ(decoded, oracle) << (*it)[1];
    }
    EXPECT_GT(arrays, 0);
}

TEST(CompressedArray, DecodesWhatOurEncoderWrites)
{
    std::vector<unsigned char> input;
    for (int i = 0; i < 5000; ++i)
        input.push_back(static_cast<unsigned char>((i % 7 == 0) ? i * 37 : (i / 50) & 0xFF));
    for (std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{100}, input.size()}) {
        const std::vector<unsigned char> data(input.begin(), input.begin() + static_cast<long>(length));
        const std::string text = compress_oracle::Encode(data);
        std::string digits;
        for (char c : text.substr(1)) {
            if (c != '\n')
                digits += c;
        }
        std::vector<unsigned char> decoded;
        std::string error;
        ASSERT_TRUE(stapl::DecodeCompressedArray(digits, decoded, error)) << length << ": " << error;
        EXPECT_EQ(decoded, data) << length;
    }
}

TEST(CompressedArray, RefusesMalformedText)
{
    std::vector<unsigned char> decoded;
    std::string error;
    EXPECT_FALSE(stapl::DecodeCompressedArray("41", decoded, error));             // no room for the byte count
    EXPECT_FALSE(stapl::DecodeCompressedArray("100000", decoded, error));         // one byte announced, none given
    EXPECT_FALSE(stapl::DecodeCompressedArray("1000000!", decoded, error));       // not a digit
    const std::string one = compress_oracle::Encode({0x5A}).substr(1);
    ASSERT_TRUE(stapl::DecodeCompressedArray(one, decoded, error)) << error;
    EXPECT_EQ(decoded, (std::vector<unsigned char>{0x5A}));
    EXPECT_FALSE(stapl::DecodeCompressedArray(one + "00", decoded, error));       // characters left over
}

// The densest text the format allows: one literal block, then repeats of 255 bytes at offset 1, each
// with as many offset bits as the bytes decoded so far need (13 from 4096 bytes on).
std::string DensestText(std::size_t count)
{
    std::vector<int> bits;
    const auto put = [&](std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bits.push_back(static_cast<int>((value >> i) & 1));
    };
    put(count, 32);
    put(0, 1 + 24);
    std::size_t decoded = 3;
    while (decoded < count) {
        int offsetBits = 0;
        for (std::size_t v = decoded; v > 0; v >>= 1)
            ++offsetBits;
        const std::size_t length = std::min<std::size_t>(255, count - decoded);
        put(1, 1);
        put(1, std::min(offsetBits, 13));
        put(length, 8);
        decoded += length;
    }
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_@";
    std::string text;
    for (std::size_t i = 0; i < bits.size(); i += 6) {
        int value = 0;
        for (std::size_t b = 0; b < 6 && i + b < bits.size(); ++b)
            value |= bits[i + b] << b;
        text += digits[value];
    }
    return text;
}

TEST(CompressedArray, TakesTheDensestTextTheFormatAllows)
{
    for (const std::size_t count : {std::size_t{300}, std::size_t{9984}, std::size_t{2340000}}) {
        const std::string text = DensestText(count);
        // More than 64 bytes a character: about 69.5 once the offsets have 13 bits.
        if (count > 9000) {
            EXPECT_GT(count, text.size() * 64) << count;
        }
        EXPECT_LE(count, stapl::MaxCompressedBytes(text.size())) << count;
        std::vector<unsigned char> decoded;
        std::string error;
        ASSERT_TRUE(stapl::DecodeCompressedArray(text, decoded, error, count)) << count << ": " << error;
        EXPECT_EQ(decoded, std::vector<unsigned char>(count, 0)) << count;
    }
}

TEST(CompressedArray, AByteCountOtherThanTheDeclaredOneIsRefusedBeforeDecoding)
{
    std::vector<unsigned char> decoded;
    std::string error;
    // The header claims 2^32 - 1 bytes; the text holds none of them.
    EXPECT_FALSE(stapl::DecodeCompressedArray("@@@@@@30000", decoded, error, 1));
    EXPECT_EQ(error, "byte count 4294967295, not 1");
    EXPECT_TRUE(decoded.empty());
    EXPECT_FALSE(stapl::DecodeCompressedArray(DensestText(300), decoded, error, 299));
    EXPECT_EQ(error, "byte count 300, not 299");
}

}  // namespace
