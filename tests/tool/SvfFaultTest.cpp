// gadro check and gadro info on hostile SVF files: each case ends with its exit status and a message
// naming the bound or the fault, under an address-space limit and within a memory bound far below
// what the file would cost a reader that held it (peak resident size of the child, from its
// rusage), and a time bound that only a hang or an unbounded reader would break. Every problem list
// stays short: at most 100 problems, then one that says how many more there were.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "InspectSupport.h"
#include "MeasuredRun.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kGadro = GADRO_BINARY_DIR "/tools/gadro";
// The reader holds a line and a statement, the checker a header and 256 register lengths: the
// command's own pages and libraries are most of the peak resident size. The address space (the
// command alone maps about 80 MB) and the time are bounds against an unbounded reader or a hang.
constexpr long kMaxResidentKb = 64 * 1024;
constexpr rlim_t kAddressSpace = rlim_t{256} << 20;
constexpr double kMaxSeconds = 30;

std::string Repeated(const std::string& piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

const std::string kHeader =
    "! CREATOR: gadro 8.4\n! DEVICE: ORV250\n! PACKAGE: ORV250-VQ100\n! IDCODE: 0F1041CF\n"
    "! DESIGN: small\n! CHECKSUM: 4D7F\n";

struct FaultCase {
  const char* name;
  std::function<std::string(const ScratchFolder&)> make;  // makes the file; gives its path
  int exitCode;
  std::vector<std::string> expected;  // each in the output
};

std::vector<FaultCase> Cases() {
  return {
      {"1 MiB of tab-only lines", [](const ScratchFolder& f) { return f.Write("tabs.svf", Repeated("\t\n", 1 << 19)); },
       1, {":1: tab at column 1", "more problems not listed: a load lists the first 100 [more-problems]", "[svf-characters]"}},
      {"one line of 2 MiB",
       [](const ScratchFolder& f) { return f.Write("long_line.svf", kHeader + "!" + std::string(2 << 20, 'x') + "\n"); },
       1, {":7: line of 2097153 characters: SVF lines hold at most 256; a line of more than 65536 is not read",
           "[svf-line-length]"}},
      {"one line of 2 MiB without a line feed",
       [](const ScratchFolder& f) { return f.Write("long_end.svf", std::string(2 << 20, 'S')); }, 1,
       {":1: line of 2097152 characters", "(1 problem)"}},
      {"file past 256 MiB",
       [](const ScratchFolder& f) {
         const std::string file = f.Write("huge.svf", "");
         EXPECT_EQ(::truncate(file.c_str(), off_t{300} << 20), 0);
         return file;
       },
       1, {": the file has 314572800 bytes, more than the 268435456 bytes it may have [svf-syntax]"}},
      {"FIFO",
       [](const ScratchFolder& f) {
         EXPECT_EQ(::mkfifo(f.File("fifo.svf").c_str(), 0600), 0);
         return f.File("fifo.svf");
       },
       1, {": the file is not a regular file"}},
      {"folder",
       [](const ScratchFolder& f) {
         fs::create_directory(f.Folder() / "folder.svf");
         return f.File("folder.svf");
       },
       1, {": the file is not a regular file"}},
      {"link to /dev/zero",
       [](const ScratchFolder& f) {
         fs::create_symlink("/dev/zero", f.Folder() / "zero.svf");
         return f.File("zero.svf");
       },
       1, {": the file is not a regular file"}},
      {"value that never closes",
       [](const ScratchFolder& f) { return f.Write("open_value.svf", kHeader + "SDR 8 TDI (" + Repeated("00000000\n", 1 << 17)); },
       1, {":7: the SDR statement of line 7 runs past 65536 characters: it is not read, nor anything after it",
           "[svf-statement-line]"}},
      {"scan of 999999999 bits",
       [](const ScratchFolder& f) { return f.Write("long_scan.svf", kHeader + "SDR 999999999 TDI (0);\nSTATE RESET;\n"); },
       1, {":7: SDR 999999999: a scan is at most 1024 bits long", "(1 problem)"}},
      {"100000 header fields",
       [](const ScratchFolder& f) {
         std::string text = kHeader;
         for (int i = 0; i < 100000; ++i) text += "! KEY" + std::to_string(i) + ": value\n";
         return f.Write("header.svf", text + "STATE RESET;\n");
       },
       1, {":65: header field KEY58 beyond the 64 fields a header may have [svf-header]", "(1 problem)"}},
      {"500000 instructions of 32 bits",
       [](const ScratchFolder& f) {
         std::string text = kHeader;
         char scans[64];
         for (int i = 0; i < 500000; ++i) {
           std::snprintf(scans, sizeof scans, "SIR 32 TDI (%08X);\nSDR 1 TDI (0);\n", i);
           text += scans;
         }
         return f.Write("instructions.svf", text + "STATE RESET;\n");
       },
       1, {":7: SIR 32: the instruction register is 8 bits long", ": 499900 more problems not listed",
           "(500000 problems)"}},
      {"2 million unknown commands",
       [](const ScratchFolder& f) {
         std::string text = kHeader;
         for (int i = 0; i < 2000000; ++i) text += "C" + std::to_string(i) + ";\n";
         return f.Write("commands.svf", text + "STATE RESET;\n");
       },
       1, {":7: unknown SVF command C0 [svf-syntax]", ": 1999900 more problems not listed", "(2000000 problems)"}},
  };
}

TEST(SvfFaults, EachHostileFileIsRefusedWithinTheBounds) {
  const ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "svf-faults");
  for (const FaultCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string file = c.make(folder);
    for (const char* command : {"check", "info"}) {
      SCOPED_TRACE(command);
      const MeasuredResult run = RunMeasured(kGadro, {command, file}, folder.File("output.txt"), kAddressSpace);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.out.substr(0, 2000);
      // info names the problems as check does, on standard error; "(N problems)" is check's summary.
      for (const std::string& expected : c.expected) {
        if (std::string(command) == "info" && expected[0] == '(') continue;
        const std::string text = expected[0] == ':' ? file + expected : expected;
        EXPECT_NE(run.out.find(text), std::string::npos) << "expected " << text << " in\n" << run.out.substr(0, 2000);
      }
      EXPECT_LT(run.out.size(), 64u << 10) << "the problem list is not bounded";
      EXPECT_LT(run.seconds, kMaxSeconds);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
      EXPECT_LT(run.peakKb, kMaxResidentKb) << "peak resident size";
#endif
    }
  }
}

// The JSON report lists the first 100 problems, then one that counts the others.
TEST(SvfFaults, JsonListsTheFirstProblemsAndCountsTheOthers) {
  const ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "svf-faults-json");
  const std::string file = folder.Write("tabs.svf", Repeated("\t\n", 1000));
  const inspect::JsonRun run = inspect::RunGadroJson("check --json " + Quote(file));
  EXPECT_EQ(run.exitCode, 1);
  const auto& problems = run.document["files"].items.at(0)["problems"].items;
  ASSERT_EQ(problems.size(), 101u) << run.out.substr(0, 1000);
  EXPECT_EQ(problems[0]["rule"].text, "svf-characters");
  // Each line has a tab; each but the last ends a statement without ';' that is no SVF command; the
  // last leaves its statement open at the end of the file; and the file has no header: 3000.
  EXPECT_EQ(problems[100]["rule"].text, "more-problems");
  EXPECT_EQ(problems[100]["message"].text.rfind("2900 more problems not listed", 0), 0u) << problems[100]["message"].text;
}

}  // namespace
