// The STAPL reader's bounds, seen from gadro check and gadro info: each hostile program is refused
// with exit status 1 and a message naming the bound, writes nothing, and stays within a memory and
// time bound far below what it asks for (run under an address-space limit, its peak memory taken
// from the child's rusage, which starts from what the test process holds when it forks). And the bounds refuse nothing gadro writes: the blank, all-ones and
// repetitive cores of every sample die check as sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FaultRun.h"
#include "MeasuredRun.h"
#include "RunCommand.h"
#include "ScratchFolder.h"
#include "X25Crc.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = GADRO_SOURCE_DIR;
const std::string kGadro = GADRO_BINARY_DIR "/tools/gadro";
// The address space a refusal may take (the command alone maps about 80 MB), and the peak memory
// and time each refusal must keep within.
constexpr rlim_t kAddressSpace = rlim_t{256} << 20;
constexpr long kPeakKb = 128 << 10;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitized build plays several times slower (the default step bound alone is 2^28 statements):
// there the time only guards against a play without end.
constexpr double kSeconds = 120;
#else
constexpr double kSeconds = 10;
#endif

std::string WithCrc(const std::string& text) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "CRC %04X;\n", X25Crc(text));
  return text + crc;
}

// One action A calling procedure P with body; data (a DATA D block) when given.
std::string Program(const std::string& body, const std::string& data = "") {
  return WithCrc("ACTION A = P;\n" + data + "PROCEDURE P" + (data.empty() ? "" : " USES D") + ";\n" + body +
                 "ENDPROC;\n");
}

std::string Repeated(const std::string& text, std::size_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

// Compressed-array characters for bits, least significant first, six to a character.
std::string Compressed(std::vector<int> bits) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_@";
  while (bits.size() % 6 != 0) bits.push_back(0);
  std::string out;
  for (std::size_t i = 0; i < bits.size(); i += 6) {
    int value = 0;
    for (int b = 0; b < 6; ++b) value |= bits[i + b] << b;
    out += digits[value];
  }
  return out;
}

struct BoundCase {
  const char* name;
  // Writes the program into the folder; gives its path.
  std::function<std::string(const ScratchFolder&)> make;
  std::string message;  // expected in the output of check and info
};

const int kDeep = 30000;

std::vector<BoundCase> Cases() {
  return {
      {"30000 nested parentheses",
       [](const ScratchFolder& f) {
         return f.Write("p.stp", Program("INTEGER X = " + Repeated("(", kDeep) + "1" + Repeated(")", kDeep) + ";\n"));
       },
       ":3: nested more than 64 deep [bound]"},
      {"30000 unary minuses",
       [](const ScratchFolder& f) { return f.Write("p.stp", Program("INTEGER X = " + Repeated("-", kDeep) + "1;\n")); },
       ":3: nested more than 64 deep [bound]"},
      {"30000 added terms",
       [](const ScratchFolder& f) { return f.Write("p.stp", Program("INTEGER X = 1" + Repeated("+1", kDeep) + ";\n")); },
       ":3: expression nested more than 64 deep [bound]"},
      {"30000 IF statements within each other",
       [](const ScratchFolder& f) {
         return f.Write("p.stp", Program("INTEGER X = 0;\n" + Repeated("IF 1 THEN\n", kDeep) + "X = 1;\n"));
       },
       ":67: nested more than 64 deep [bound]"},
      {"a $ literal of 2^30 digits (a file of 1 GiB)",
       [](const ScratchFolder& f) {
         const std::string path = f.Write("p.stp", "ACTION A = P;\nDATA D;\nBOOLEAN B[4294967296] = $");
         EXPECT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
         return path;
       },
       ": the file has 1073741824 bytes, more than the 33554432 a program may have [bound]"},
      {"an @ header claiming 4 GiB for BOOLEAN ZB[8]",
       [](const ScratchFolder& f) {
         std::vector<int> bits(32, 1);
         bits.resize(32 + 25, 0);
         return f.Write("p.stp", Program("", "DATA D;\nBOOLEAN ZB[8] = @" + Compressed(bits) + ";\nENDDATA;\n"));
       },
       ":3: ZB[8]: compressed data @@@@@@30000 does not decode: byte count 4294967295, not 1 [initialiser-length]"},
      {"four INTEGER arrays of 2^30 values",
       [](const ScratchFolder& f) {
         std::string data = "DATA D;\n";
         for (int i = 0; i < 4; ++i) data += "INTEGER I" + std::to_string(i) + "[1073741824];\n";
         return f.Write("p.stp", Program("", data + "ENDDATA;\n"));
       },
       ":3: array I0[1073741824] beyond the 8388608 values an array may hold [bound]"},
      {"three Boolean arrays of 2^27 bits",
       [](const ScratchFolder& f) {
         return f.Write("p.stp", Program("", "DATA D;\nBOOLEAN B0[134217728];\nBOOLEAN B1[134217728];\n"
                                             "BOOLEAN B2[134217728];\nENDDATA;\n"));
       },
       ":5: array B2[134217728] takes the program's arrays beyond the 268435456 bits they may hold together [bound]"},
      {"30 MiB of semicolons",
       [](const ScratchFolder& f) { return f.Write("p.stp", Repeated(Repeated(";", 1023) + "\n", 30 << 10)); },
       ":65: more than 65536 statements: the most a program may have [bound]"},
      {"a million tokens",
       [](const ScratchFolder& f) { return f.Write("p.stp", Repeated(Repeated("1 ", 500) + "\n", 2000)); },
       ":525: more than 262144 tokens: the most a program may have [bound]"},
      {"a line of 70000 characters",
       [](const ScratchFolder& f) { return f.Write("p.stp", Program("INTEGER X = 1" + std::string(70000, ' ') + ";\n")); },
       ":3: line of 70014 characters, more than the 65536 a line may have [bound]"},
      {"5000 faults",
       [](const ScratchFolder& f) {
         return f.Write("p.stp", "ACTION A = P;\nPROCEDURE P;\n" + Repeated("X = 1;\n", 5000) + "ENDPROC;\nCRC 0000;\n");
       },
       ": 4901 more problems not listed: a load lists the first 100 [more-problems]"},
      {"a FIFO",
       [](const ScratchFolder& f) {
         EXPECT_EQ(::mkfifo(f.File("p.stp").c_str(), 0600), 0);
         return f.File("p.stp");
       },
       ": not a regular file [syntax]"},
  };
}

TEST(StaplBounds, EachHostileProgramIsRefusedWithinMemoryAndTime) {
  for (const BoundCase& c : Cases()) {
    for (const char* command : {"check", "info"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + command);
      ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "stapl-bounds");
      const std::string file = c.make(folder);
      const auto before = faultrun::Names(folder.Folder());
      const MeasuredResult run =
          RunMeasured(kGadro, {command, file}, (folder.Folder().parent_path() / "stapl-bounds.out").string(), kAddressSpace);
      EXPECT_EQ(run.exitCode, 1) << "signal " << run.signal << "\n" << run.out.substr(0, 2000);
      EXPECT_NE(run.out.find(file + c.message), std::string::npos) << run.out.substr(0, 2000);
      EXPECT_EQ(faultrun::Names(folder.Folder()), before);
      EXPECT_LT(run.peakKb, kPeakKb);
      EXPECT_LT(run.seconds, kSeconds);
      if (std::string(command) == "check") {
        std::printf("[ bound    ] %-46s %6.2f s %8ld KB peak\n", c.name, run.seconds, run.peakKb);
      }
    }
  }
}

// Plays past a bound of the play, under gadro check --play with the default bounds (or one set by
// its option): each stops with its fault, and the play fails with exit status 1.
struct PlayCase {
  const char* name;
  std::string body;
  std::vector<std::string> options;
  std::string message;
};

TEST(StaplBounds, EachPlayPastItsBoundStopsWithItsFault) {
  const std::vector<PlayCase> cases = {
      {"SPIN: GOTO SPIN;", "SPIN: GOTO SPIN;\n", {},
       ":3: the play ran 268435456 statements, the most it may run (a bound of the play: --max-steps raises it) "
       "[step-limit]"},
      {"PRINT without end", "SPIN: PRINT \"0123456789012345678901234567890123456789\";\nGOTO SPIN;\n", {},
       ":3: the play's PRINT and EXPORT output would pass 1048576 bytes, the most it may keep (a bound of the play: "
       "--max-output raises it) [output-limit]"},
      {"WAIT of 2^31 - 1 cycles without end", "SPIN: WAIT 2147483647 CYCLES;\nGOTO SPIN;\n", {},
       ":3: the play would drive more than 1073741824 TCK cycles (0 driven, 2147483647 more asked)"},
      {"a loop without end under --max-seconds 1", "SPIN: GOTO SPIN;\n", {"--max-steps", "1000000000000", "--max-seconds", "1"},
       ":3: the play ran 1 seconds, the most it may run (a bound of the play: --max-seconds raises it) [time-limit]"},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "stapl-play-bounds");
    const std::string file = folder.Write("p.stp", Program(c.body));
    const auto before = faultrun::Names(folder.Folder());
    std::vector<std::string> arguments = {"check", "--play", "A", "--bundle", kSource + "/examples/devicedata", "--die",
                                          "KQ4T2F6", file};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const MeasuredResult run =
        RunMeasured(kGadro, arguments, (folder.Folder().parent_path() / "stapl-play-bounds.out").string(), kAddressSpace);
    EXPECT_EQ(run.exitCode, 1) << "signal " << run.signal << "\n" << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find(file + c.message), std::string::npos) << run.out.substr(0, 2000);
    EXPECT_EQ(faultrun::Names(folder.Folder()), before);
    EXPECT_LT(run.peakKb, kPeakKb);
    EXPECT_LT(run.seconds, kSeconds);
    std::printf("[ bound    ] %-46s %6.2f s %8ld KB peak\n", c.name, run.seconds, run.peakKb);
  }
}

// Texts from a file reach the terminal escaped: a string with control characters is refused, a
// message that quotes the file shows them as \xHH, and so do the PRINT lines of a play (CHR$ makes
// any character at run time).
TEST(StaplBounds, TextsFromTheFileAreShownWithControlCharactersEscaped) {
  ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "stapl-escaped");
  const std::string note = folder.Write(
      "note.stp", WithCrc(std::string("NOTE \"DESIGN\" \"cut\0short\";\nACTION A = P;\nPROCEDURE P;\nENDPROC;\n", 63)));
  const std::string open = folder.Write("open.stp", Program("PRINT \"\x1b[2J\x07;\n"));
  const std::string chr = folder.Write("chr.stp", Program("PRINT CHR$(27), \"[2J\", CHR$(7), CHR$(0), \"!\";\n"));
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"check", note}, 1, note + ":1: string literal holds the control character code 0 at its character 4 [string-characters]"},
      {{"info", note}, 1, note + ":1: string literal holds the control character code 0 at its character 4 [string-characters]"},
      {{"check", open}, 1, open + ":3: string literal not closed on its line: \"\\x1B[2J\\x07;"},
      {{"info", open}, 1, open + ":3: string literal not closed on its line: \"\\x1B[2J\\x07;"},
      {{"check", "--play", "A", "--bundle", kSource + "/examples/devicedata", "--die", "KQ4T2F6", chr}, 0,
       "\n  | \\x1B[2J\\x07\\x00!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    const MeasuredResult run = RunMeasured(kGadro, c.arguments, folder.File("out.txt"), kAddressSpace);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    for (const char raw : {'\x1b', '\x07', '\0'}) EXPECT_EQ(run.out.find(raw), std::string::npos) << run.out;
  }
}

TEST(StaplBounds, ASummaryCountsTheProblemsNotListed) {
  ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "stapl-bounds-count");
  const std::string file =
      folder.Write("p.stp", "ACTION A = P;\nPROCEDURE P;\n" + Repeated("X = 1;\n", 5000) + "ENDPROC;\nCRC 0000;\n");
  const CommandResult run = RunGadro("check " + Quote(file));
  EXPECT_EQ(run.exitCode, 1);
  // 5000 undeclared names and the CRC.
  EXPECT_NE(run.out.find(file + ": not sound (5001 problems)"), std::string::npos) << run.out.substr(run.out.size() - 500);
  std::size_t lines = 0;
  for (char ch : run.out) lines += ch == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 102u);  // 100 problems, the count of the others, the summary
}

// The cores of every sample die that compress best and worst: none may meet a bound.
struct Die {
  const char* family;
  const char* name;
  const char* package;
  int rows;
  int rowBits;      // of the core data file's rows
  bool encrypted;   // the die takes pre-encrypted rows under the design key
};

const Die kDies[] = {
    {"ORVANE", "KP2T2F5", "VQ100", 16, 416, false},    {"ORVANE", "KQ11T11F9", "FG484", 96, 1664, false},
    {"ORVANE", "KQ3T3F8", "VQ100", 24, 416, false},    {"ORVANE", "KQ4T2F6", "VQ100", 48, 832, false},
    {"ORVANE", "KQ90T30F8", "FG1152", 3000, 6240, false}, {"KORVAS", "KV6T4F7", "FG256", 64, 1248, false},
    {"ORVANE", "M1KQ4T2F6", "FG256", 48, 1024, true},  {"ORVANE", "M1KS4T2F6", "FG256", 48, 1024, false},
    {"ORVANE", "M7KQ4T2F6", "FG256", 48, 1024, true},
};

TEST(StaplBounds, BlankAndRepetitiveCoresOfEverySampleDieCheckAsSound) {
  ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "stapl-bounds-cores");
  for (const Die& die : kDies) {
    std::vector<std::pair<std::string, std::string>> cores = {
        {"blank", Repeated(std::string(die.rowBits, '0') + "\n", die.rows + 1)},
        {"ones", Repeated(std::string(die.rowBits, '1') + "\n", die.rows + 1)},
    };
    if (die.rowBits % 208 == 0) {
      const std::string made = folder.File("generated.dat");
      const CommandResult run = RunCommand("python3 " + Quote(kSource + "/examples/generate_core.py") + " --rows " +
                                           std::to_string(die.rows) + " --tiles " + std::to_string(die.rowBits / 208) +
                                           " -o " + Quote(made));
      ASSERT_EQ(run.exitCode, 0) << run.out;
      cores.emplace_back("repetitive", ReadWholeFile(made));
    }
    for (const auto& [kind, core] : cores) {
      SCOPED_TRACE(std::string(die.name) + ", " + kind);
      const std::string stem = std::string(die.name) + "-" + kind;
      folder.Write(stem + ".dat", core);
      std::string job = "bundle = \"" + kSource + "/examples/devicedata\"\noutput = \"" + stem +
                        ".stp\"\noptions = []\n[device]\nfamily = \"" + die.family + "\"\ndie = \"" + die.name +
                        "\"\npackage = \"" + die.package + "\"\n[design]\nname = \"" + kind + "\"\n[core]\nfile = \"" +
                        stem + ".dat\"\n";
      if (die.encrypted) {
        job += "encrypt = true\n[security]\nsecured_device = true\naes_key_file = \"" + kSource +
               "/examples/designs/keys/aes.key\"\n";
      }
      const std::string jobFile = folder.Write(stem + ".toml", job);
      const CommandResult made = RunGadro("generate " + Quote(jobFile));
      ASSERT_EQ(made.exitCode, 0) << made.out;
      const std::string stapl = folder.File(stem + ".stp");
      const CommandResult checked = RunGadro("check " + Quote(stapl));
      EXPECT_EQ(checked.exitCode, 0) << checked.out;
      EXPECT_NE(checked.out.find(stapl + ": sound STAPL program"), std::string::npos) << checked.out;
      // The large die's PROGRAM, the longest play gadro writes, within the default bounds of a play.
      if (std::string(die.name) == "KQ90T30F8" && kind == "repetitive") {
        const CommandResult played = RunGadro("check --play PROGRAM --bundle " + Quote(kSource + "/examples/devicedata") +
                                              " " + Quote(stapl));
        EXPECT_EQ(played.exitCode, 0) << played.out;
        EXPECT_NE(played.out.find("played PROGRAM into a simulated KQ90T30F8 (ORVANE): exit code 0"), std::string::npos)
            << played.out;
      }
    }
  }
}

}  // namespace
