// gadro generate on broken inputs and a hostile environment: each fault gives its exit status and a
// message naming the file at fault, no file of the folder is created or changed (an earlier run's
// output stays as it was) and no key text is printed. The tables go by the input at fault.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FaultRun.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;
using faultrun::Expand;
using faultrun::Names;

namespace {

const std::string kSource = GADRO_SOURCE_DIR;
const std::string kExamples = kSource + "/examples";
const std::string kPrevious = "previous good run\n";
const std::string kPassKey = "5A3C96E1F00D4B27C3A1E8D2B7F06A19";  // examples/designs/keys/pass.key
const std::string kAesKey = "2B7E151628AED2A6ABF7158809CF4F3C";   // examples/designs/keys/aes.key
const std::string kLockingKey = "00FF00FF00FF00FF00FF00FF00FF00FF";  // locks the device for good

// A scratch folder with a design's input files and an earlier run's output file.
class FaultFolder : public ScratchFolder {
 public:
  explicit FaultFolder(const std::string& name) : ScratchFolder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / name) {
    const fs::path& root = Folder();
    fs::create_directories(root / "out");
    fs::copy_file(kExamples + "/designs/small/small.dat", root / "core.dat");
    fs::copy_file(kExamples + "/designs/from/from.xml", root / "from.xml");
    fs::copy_file(kExamples + "/designs/keys/pass.key", root / "pass.key");
    fs::copy_file(kExamples + "/designs/keys/aes.key", root / "aes.key");
    fs::copy_file(kExamples + "/designs/nvm/nvm0.nvm", root / "nvm.nvm");
    std::ofstream(root / "locking.key") << kLockingKey << "\n";
    // A bundle of our own whose template a case may replace.
    const fs::path bundle = root / "bundle";
    fs::create_directories(bundle / "templates");
    for (const char* folder : {"dies", "ddf", "geometry"}) {
      fs::create_directory_symlink(kExamples + "/devicedata/" + folder, bundle / folder);
    }
    fs::copy_file(kExamples + "/devicedata/templates/orvane.xml", bundle / "templates" / "orvane.xml");
    std::ofstream(root / "out" / "design.stp") << kPrevious;
  }
};

const std::string kTop = "options = [\"SVF\"]\n";
const std::string kDevice = "family = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"TQ144\"\n";

std::string JobText(const std::string& top, const std::string& device, const std::string& core,
                    const std::string& tables) {
  return "bundle = \"bundle\"\noutput = \"out/design.stp\"\n" + top + "[device]\n" + device + "[core]\nfile = \"" +
         core + "\"\n" + tables;
}

std::string ExampleFile(const std::string& path) { return ReadWholeFile(kExamples + "/" + path); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The example FROM map with its first 128-bit token changed by edit.
std::string FromMapWith(const std::string& replacement) {
  std::string map = ExampleFile("designs/from/from.xml");
  const std::size_t at = map.find_first_of("01", map.find("<section>"));
  return map.replace(at, 128, replacement);
}

// The example FROM map with one text replaced.
std::string FromMapEdited(const std::string& from, const std::string& to) {
  return Replaced(ExampleFile("designs/from/from.xml"), from, to);
}

const std::string kMacRegion = "<region name=\"MAC\"><rStart page=\"2\" word=\"5\"/><rEnd page=\"2\" word=\"0\"/></region>";

// The example FROM map with the region MAC given by name, start and end attributes.
std::string FromMapRegion(const std::string& name, const std::string& start, const std::string& end) {
  return FromMapEdited(kMacRegion, "<region name=\"" + name + "\"><rStart " + start + "/><rEnd " + end + "/></region>");
}

// A lock row and rows array rows, every row of width characters.
std::string CoreFile(int rows, std::size_t width) {
  std::string text;
  for (int row = 0; row <= rows; ++row) text += std::string(width, '0') + "\n";
  return text;
}

std::string CoreRows(const std::string& third) {
  const std::string row(832, '0');
  return row + "\n" + row + "\n" + third + "\n" + row + "\n";
}

// An NVM data file partition of size zero bytes at address, its data on one line.
std::string NvmPartition(const std::string& address, int size) {
  std::string data;
  for (int i = 0; i < size; ++i) data += i == 0 ? "00" : " 00";
  return "PARTITION " + address + " " + std::to_string(size) + " 0 0 0\n" + data + "\nEND\n";
}

// The example core data with one character replaced: line (from 1), column (from 1).
std::string CoreWith(int line, int column, const std::string& replacement) {
  std::string core = ExampleFile("designs/small/small.dat");
  std::size_t at = 0;
  for (int l = 1; l < line; ++l) at = core.find('\n', at) + 1;
  return core.replace(at + static_cast<std::size_t>(column - 1), 1, replacement);
}

struct GenerateFault {
  GenerateFault(const char* name, std::vector<std::pair<std::string, std::string>> files, std::string tables,
                std::string arguments, int exitCode, std::string message)
      : name(name), files(std::move(files)), tables(std::move(tables)), arguments(std::move(arguments)),
        exitCode(exitCode), message(std::move(message)) {}
  // The job's other parts, where a case changes them.
  GenerateFault& Top(const std::string& text) { top = text; return *this; }
  GenerateFault& Device(const std::string& text) { device = text; return *this; }
  GenerateFault& Core(const std::string& file) { core = file; return *this; }
  GenerateFault& FileSizeLimit(long bytes) { fileSizeLimit = bytes; return *this; }
  GenerateFault& Secret(const std::string& text) { secret = text; return *this; }
  GenerateFault& Also(const std::string& text) { alsoMessage = text; return *this; }

  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // written into the folder before the run
  std::string tables;                                      // job tables after [core] file
  std::string arguments;                                   // after the job file; "@" is the folder
  int exitCode;
  std::string message;             // "@" is the folder
  std::string top = kTop;          // job lines before the tables
  std::string device = kDevice;    // keys of [device]
  std::string core = "core.dat";   // [core] file
  long fileSizeLimit = 0;
  std::string secret;              // a text the run must never print
  std::string alsoMessage;         // a second text expected, "@" is the folder
};

// The contents of every regular file under folder, by path; linked folders are not entered.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink()) contents[entry.path().string()] = ReadWholeFile(entry.path());
  }
  return contents;
}

void ExpectFaults(const std::vector<GenerateFault>& cases) {
  for (const GenerateFault& fault : cases) {
    SCOPED_TRACE(fault.name);
    // A folder per test: ctest runs the tables side by side.
    FaultFolder folder(std::string("fault_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string where = folder.Folder().string();
    folder.Write("job.toml", JobText(fault.top, fault.device, fault.core, fault.tables));
    for (const auto& [name, text] : fault.files) {
      fs::create_directories((folder.Folder() / name).parent_path());
      folder.Write(name, text);
    }
    const std::map<std::string, std::string> before = Contents(folder.Folder());

    const CommandResult result = faultrun::RunGadroLimited(
        "generate " + Quote(folder.File("job.toml")) + " " + Expand(fault.arguments, where), fault.fileSizeLimit);
    EXPECT_EQ(result.exitCode, fault.exitCode) << result.out;
    for (const std::string& text : {fault.message, fault.alsoMessage}) {
      const std::string message = Expand(text, where);
      EXPECT_NE(result.out.find(message), std::string::npos) << "expected \"" << message << "\" in\n" << result.out;
    }
    for (const std::string& secret : {kPassKey, kAesKey, kLockingKey, fault.secret}) {
      if (!secret.empty()) {
        EXPECT_EQ(result.out.find(secret), std::string::npos) << "printed: " << secret;
      }
    }
    // Every file is as it was: the inputs, the earlier run's file; nothing else (no SVF file, no
    // staging folder) is left.
    EXPECT_TRUE(Contents(folder.Folder()) == before) << "a file of the folder was changed or added";
    EXPECT_EQ(ReadWholeFile(folder.File("out/design.stp")), kPrevious);
    EXPECT_EQ(Names(folder.Folder() / "out"), std::set<std::string>{"design.stp"});
  }
}

const std::string kFromTable = "[from]\nmap = \"from.xml\"\n";
const std::string kPassKeyTable = "[security]\npass_key_file = \"pass.key\"\n";
const std::string kEncrypted = "encrypt = true\n[security]\nsecured_device = true\naes_key_file = \"aes.key\"\n";
const std::string kNvmTable = "[[nvm]]\nfile = \"nvm.nvm\"\ninstance = \"u0\"\n";
const std::string kNotCarried =
    "; the text is copied into STAPL strings and SVF comments, which carry printable ASCII characters other than the "
    "double quote";

// Rows that do not fit the die, characters other than 0 and 1.
TEST(GenerateFaults, CoreData) {
  const std::string wrongWidth =
      "; the rows of this die have 832 bits when the core is written plain (RowBits), 1024 when it is written "
      "encrypted (EncRowBits)";
  const std::string tooFew = " array rows after the lock row; this die has 48 (NumberOfMapRows)";
  const std::string tooLarge = "; the lock row and the 48 rows of this die (NumberOfMapRows) of at most 1024 bits fill at most 100352";
  ExpectFaults({
      GenerateFault("missing core data file", {}, "", "", 2, "core.file: file not found: @/absent.dat").Core("absent.dat"),
      {"empty core data file", {{"core.dat", ""}}, "", "", 1, "core data file @/core.dat holds 0 token(s)"},
      {"core row one character short", {{"core.dat", CoreRows(std::string(831, '1'))}}, "", "", 1,
       "core data file @/core.dat:3: token 3 has 831 characters, 832 expected"},
      // Files larger than the die's rows can fill are refused before they are read.
      {"core row of 50 MB", {{"core.dat", CoreRows(std::string(50u << 20, '1'))}}, "", "", 1,
       "core data file @/core.dat has 52431300 bytes" + tooLarge},
      {"core data of one 50 MB token", {{"core.dat", std::string(50u << 20, '1')}}, "", "", 1,
       "core data file @/core.dat has 52428800 bytes" + tooLarge},
      GenerateFault("rows of 100 bits", {{"core.dat", CoreFile(48, 100)}}, "", "", 1,
                    "core data file @/core.dat:1: the lock row has 100 bits" + wrongWidth)
          .Also("generation failed while reading the core data file (GadroError_t 2"),
      {"rows of 2000 bits", {{"core.dat", CoreFile(48, 2000)}}, "", "", 1, "@/core.dat:1: the lock row has 2000 bits"},
      {"one array row", {{"core.dat", CoreFile(1, 832)}}, "", "", 1, "@/core.dat holds 1" + tooFew},
      {"10 array rows", {{"core.dat", CoreFile(10, 832)}}, "", "", 1, "@/core.dat holds 10" + tooFew},
      {"40 array rows", {{"core.dat", CoreFile(40, 832)}}, "", "", 1, "@/core.dat holds 40" + tooFew},
      {"98 array rows", {{"core.dat", CoreFile(98, 832)}}, "", "", 1,
       "@/core.dat:50: token 50 is one array row more than the 48 rows of this die (NumberOfMapRows)"},
      {"200 array rows", {{"core.dat", CoreFile(200, 832)}}, "", "", 1, "core data file @/core.dat has 167433 bytes" + tooLarge},
      {"encrypted core given plain rows", {}, kEncrypted, "", 1,
       "@/core.dat:1: the lock row has 832 bits; the rows of this die have 1024 bits when the core is written "
       "encrypted (EncRowBits), 832 when it is written plain (RowBits)"},
      {"letter l for 1", {{"core.dat", CoreWith(3, 5, "l")}}, "", "", 1,
       "core data file @/core.dat:3:5: character 'l'; the file holds only the characters 0 and 1, blanks and line ends"},
      {"X for an unknown bit", {{"core.dat", CoreWith(49, 832, "X")}}, "", "", 1, "@/core.dat:49:832: character 'X'"},
      {"UTF-8 byte-order mark", {{"core.dat", "\xEF\xBB\xBF" + ExampleFile("designs/small/small.dat")}}, "", "", 1,
       "@/core.dat:1:1: starts with a UTF-8 byte-order mark"},
  });
}

// Region names are declared in the program as they stand; regions, pages and images that would
// make a broken or wrong program.
TEST(GenerateFaults, FromMap) {
  const std::string refused = "FROM map file @/from.xml is refused.";
  const std::string page = "page=\"2\" word=\"5\"";
  const std::string end = "page=\"2\" word=\"0\"";
  const std::string noPages = "-\n      -\n      -\n      -\n      -\n      -\n      -\n      -";
  std::string emptySection = ExampleFile("designs/from/from.xml");
  const std::size_t open = emptySection.find("<section>") + 9;
  emptySection.erase(open, emptySection.find("</section>") - open);
  std::string absentPages = emptySection;
  absentPages.insert(open, noPages);
  std::string noRegions = FromMapEdited(kMacRegion, "");
  noRegions = Replaced(noRegions, "<region name=\"SERIAL\"><rStart page=\"1\" word=\"15\"/><rEnd page=\"0\" word=\"0\"/></region>", "");
  const std::string injected = "X[7..0] = $FF; EXIT 0; '";
  ExpectFaults({
      {"FROM token of 129 characters", {{"from.xml", FromMapWith(std::string(129, '1'))}}, kFromTable, "", 1,
       "FROM section 1: the token of page 2 (token 6 of the section) has 129 characters"},
      {"FROM section of nine tokens",
       {{"from.xml", FromMapWith(std::string(128, '1') + "\n      " + std::string(128, '0'))}}, kFromTable, "", 1,
       "FROM section 1 lists 9 pages"},
      GenerateFault("overlapping regions", {{"from.xml", FromMapRegion("MAC", page, "page=\"1\" word=\"15\"")}},
                    kFromTable, "", 1, "region \"MAC\" (page 2 word 5 to page 1 word 15) overlaps region \"SERIAL\"")
          .Also(refused),
      {"page that is no number", {{"from.xml", FromMapRegion("MAC", "page=\"two\" word=\"5\"", end)}}, kFromTable, "",
       1, "region \"MAC\": rStart page \"two\" is not a decimal number"},
      {"word that is no number", {{"from.xml", FromMapRegion("MAC", page, "page=\"2\" word=\"O\"")}}, kFromTable, "",
       1, "region \"MAC\": rEnd word \"O\" is not a decimal number"},
      {"map without regions", {{"from.xml", noRegions}}, kFromTable, "", 1,
       "FROM map file @/from.xml holds FROM images but names no region"},
      {"empty section", {{"from.xml", emptySection}}, kFromTable, "", 1, "FROM section 1 holds no page"},
      {"every page absent", {{"from.xml", absentPages}}, kFromTable, "", 1, "FROM section 1 holds no page"},
      {"region name given twice", {{"from.xml", FromMapRegion("Serial", page, end)}}, kFromTable, "", 1,
       "region name \"Serial\" is given twice (STAPL names do not differ by letter case)"},
      {"empty region name", {{"from.xml", FromMapRegion("", page, end)}}, kFromTable, "", 1,
       "region name \"\" cannot be declared in a STAPL program: an empty name"},
      {"region name with a space", {{"from.xml", FromMapRegion("MAC ADDR", page, end)}}, kFromTable, "", 1,
       "region name \"MAC ADDR\" cannot be declared in a STAPL program: a name holds only letters, digits and "
       "underscores"},
      {"statements in a region name", {{"from.xml", FromMapRegion(injected, page, end)}}, kFromTable, "", 1,
       "region name \"" + injected + "\" cannot be declared in a STAPL program"},
      {"region name of 33 characters", {{"from.xml", FromMapRegion("MAC" + std::string(30, 'X'), page, end)}},
       kFromTable, "", 1, "a name has at most 32 characters, this one 33"},
      {"keyword as a region name", {{"from.xml", FromMapRegion("Exit", page, end)}}, kFromTable, "", 1,
       "region name \"Exit\" cannot be declared in a STAPL program: a word of the STAPL language is no name"},
  });
}

// Addresses off a page or past the module, files without data, two instances on one module.
TEST(GenerateFaults, NvmData) {
  const std::string failed = "generation failed while reading an NVM data file (GadroError_t 7";
  ExpectFaults({
      GenerateFault("address inside a page", {{"nvm.nvm", NvmPartition("0x10", 1)}}, kNvmTable, "", 1,
                    "@/nvm.nvm:1:11: address 0x10 is not on a page: a page starts at a multiple of 0x100")
          .Also(failed),
      {"address at the end of a page", {{"nvm.nvm", NvmPartition("0x7F", 1)}}, kNvmTable, "", 1,
       "@/nvm.nvm:1:11: address 0x7F is not on a page"},
      {"partition past the module's last page", {{"nvm.nvm", NvmPartition("0xFFF00", 200)}},
       kNvmTable, "", 1, "@/nvm.nvm:1: the partition at 0xFFF00 of 200 bytes runs past the module's last page (0xFFF00)"},
      {"module 0 at the address of module 1", {{"nvm.nvm", NvmPartition("0x100000", 1)}}, kNvmTable, "",
       1, "@/nvm.nvm:1:11: bad address (a number from 0 to 0xFFF00)"},
      {"empty NVM data file", {{"nvm.nvm", ""}}, kNvmTable, "", 1, "@/nvm.nvm:1: no partition in the file"},
      {"partitions sharing a page", {{"nvm.nvm", NvmPartition("0", 129) + NvmPartition("0x100", 1)}}, kNvmTable, "",
       1, "@/nvm.nvm:4: the partition at address 0x100 shares a page with the partition at line 1"},
      {"two instances on one module", {{"nvm2.nvm", ExampleFile("designs/nvm/nvm1.nvm")}},
       kNvmTable + "[[nvm]]\nfile = \"nvm2.nvm\"\ninstance = \"u1\"\nmodule = 0\n", "", 2,
       "@/job.toml:16: nvm[1].module: module 0 is already programmed by nvm[0]"},
  });
}

// A bundle of its own, "twin", with the sample die KQ4T2F6 whose device data file is ddf.
std::vector<std::pair<std::string, std::string>> TwinBundle(const std::string& ddf) {
  const std::string samples = "devicedata/";
  return {{"twin/dies/KQ4T2F6.settings", ExampleFile(samples + "dies/KQ4T2F6.settings")},
          {"twin/ddf/KQ4T2F6.ddf", ddf},
          {"twin/geometry/KQ4T2F6.geo", ExampleFile(samples + "geometry/KQ4T2F6.geo")},
          {"twin/templates/orvane.xml", ExampleFile(samples + "templates/orvane.xml")},
          {"job.toml", Replaced(JobText(kTop, kDevice, "core.dat", ""), "bundle = \"bundle\"", "bundle = \"twin\"")}};
}

// Device data that would program one die and be listed as another.
TEST(GenerateFaults, DeviceData) {
  const std::string ddf = ExampleFile("devicedata/ddf/KQ4T2F6.ddf");
  const std::string second = Replaced(ddf, "IDCODE 0F1041CF\n", "IDCODE 0F1041CF\nIDCODE 0F8071CF\n");
  ExpectFaults({
      GenerateFault("two IDCODE records", TwinBundle(second), "", "", 1,
                    "ERROR: @/twin/ddf/KQ4T2F6.ddf:4:1: [DEVICE_PROG_INFO] gives the name of this record at line 3 "
                    "already")
          .Also("gadroDdf ERROR in loadDeviceInfoSection"),
  });
}

// Texts copied into the STAPL and SVF files: nothing they cannot carry inside a string or comment.
TEST(GenerateFaults, TextFields) {
  ExpectFaults({
      {"line feed in the design name", {}, "[design]\nname = \"top\\nSIR 8 TDI(81);\"\n", "", 2,
       "@/job.toml:11: design.name: holds a line feed at character 4" + kNotCarried},
      {"quotes in the design name", {}, "[design]\nname = 'top \"rev B\"'\n", "", 2,
       "@/job.toml:11: design.name: holds a double quote at character 5"},
      {"byte above ASCII in the design name", {}, "[design]\nname = \"t\xC3\xA9te\"\n", "", 2,
       "design.name: holds the character code 0xC3 at character 2"},
      GenerateFault("quote in the package", {}, "", "", 2,
                    "@/job.toml:7: device.package: holds a double quote at character 3")
          .Device("family = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = 'TQ\"144'\n"),
      {"line feed in a variable", {}, "[variables]\nSPEED = \"STD\\nEXIT 0;\"\n", "", 2,
       "@/job.toml:11: variables.SPEED: holds a line feed at character 4"},
      {"carriage return in the die's name for the notes", {}, "[variables]\nDIE_EXT = \"ORV250\\r\"\n", "", 2,
       "variables.DIE_EXT: holds a carriage return at character 7"},
      {"quote in an NVM instance name", {}, "[[nvm]]\nfile = \"nvm.nvm\"\ninstance = 'u\"0'\n", "", 2,
       "@/job.toml:12: nvm[0].instance: holds a double quote at character 2"},
      // A name of 300 characters once gave an SVF line of 310, past the 256 of an SVF line.
      {"design name of 300 characters", {}, "[design]\nname = \"" + std::string(300, 'N') + "\"\n", "", 2,
       "@/job.toml:11: design.name: has 300 characters, more than the 128 of a text copied into the files (every "
       "SVF line has at most 256 characters)"},
      {"NVM instance name of 129 characters", {},
       "[[nvm]]\nfile = \"nvm.nvm\"\ninstance = \"" + std::string(129, 'u') + "\"\n", "", 2,
       "@/job.toml:12: nvm[0].instance: has 129 characters, more than the 128"},
      {"variable of 129 characters", {}, "[variables]\nSPEED = \"" + std::string(129, 'S') + "\"\n", "", 2,
       "@/job.toml:11: variables.SPEED: has 129 characters, more than the 128"},
  });
}

// Job keys that did nothing, or something else than they said.
TEST(GenerateFaults, Job) {
  ExpectFaults({
      {"empty job file", {{"job.toml", ""}}, "", "", 2,
       "@/job.toml:1: device: missing (a table with family, die and package is required)"},
      GenerateFault("unknown job key", {}, "", "", 2, "@/job.toml:4: colour: unknown key").Top(kTop + "colour = \"red\"\n"),
      GenerateFault("unknown package", {}, "", "", 2,
                    "@/job.toml:7: device.package: the die KQ4T2F6 comes in the packages VQ100, TQ144, FG144, FG484, "
                    "not XQ999")
          .Device("family = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"XQ999\"\n"),
      // A package of another die would pass the program's own package check on any device.
      GenerateFault("package of another die", {}, "", "", 2,
                    "@/job.toml:7: device.package: the die KQ4T2F6 comes in the packages VQ100, TQ144, FG144, FG484, "
                    "not FG256")
          .Device("family = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"FG256\"\n"),
      GenerateFault("misspelt package", {}, "", "", 2,
                    "@/job.toml:7: device.package: the die KQ4T2F6 comes in the packages VQ100, TQ144, FG144, FG484, "
                    "not VQ10O (did you mean VQ100?)")
          .Device("family = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"VQ10O\"\n"),
      GenerateFault("family not the die's", {}, "", "", 2,
                    "@/job.toml:5: device.family: the die KQ4T2F6 is of the family ORVANE, not KORVAS")
          .Device("family = \"KORVAS\"\ndie = \"KQ4T2F6\"\npackage = \"TQ144\"\n"),
      GenerateFault("misspelt option in the job", {}, "", "", 2,
                    "@/job.toml:3: options: \"VERIFCATION\" is no option; a job may give SVF and VERIFICATION")
          .Top("options = [\"SVF\", \"VERIFCATION\"]\n"),
      GenerateFault("die option in the job", {}, "", "", 2,
                    "@/job.toml:3: options: \"CORE_INSTANTIATION\" is an option of the die, set by its settings file")
          .Top("options = [\"CORE_INSTANTIATION\"]\n"),
      {"misspelt option on the command line", {}, "", "--options SVF,VERIFCATION", 2,
       "gadro: invalid command line: --options: \"VERIFCATION\" is no option"},
      {"lower-case option on the command line", {}, "", "--options svf", 2,
       "--options: \"svf\": options are written in upper case (SVF)"},
      {"TCK frequency the files do not run at", {}, "[design]\ntck_frequency = 10000000\n", "", 2,
       "@/job.toml:11: design.tck_frequency: the programming files run TCK at 4 MHz (SVF FREQUENCY 4E6 HZ, STAPL "
       "TCK_FREQUENCY_MHZ = 4), not at 10000000 Hz"},
      {"lock bits above the die's 12", {}, kPassKeyTable + "lock_bits = 0x1000\n", "", 2,
       "@/job.toml:12: security.lock_bits: 0x1000 sets bits above the 12 lock bits of KQ4T2F6 (ULockBits)"},
  });
}

// Host variables that carry what the job sets and checks: overridden by [variables], the files
// would program another package, die or family than the one checked.
TEST(GenerateFaults, VariablesOverridingCheckedValues) {
  const std::string cannot = " and checks it against the die; a variable cannot override it";
  const struct {
    const char* variable;
    std::string place;
  } overrides[] = {
      {"PACKAGE", "device.package (line 7)"},         {"DIE", "device.die (line 6)"},
      {"DIE_EXT", "device.die (line 6)"},             {"DIE_INT", "device.die (line 6)"},
      {"DEVICE_DATA_FILE", "device.die (line 6)"},    {"GEOMETRY_FILE", "device.die (line 6)"},
      {"FAM", "device.family (line 5)"},              {"FAM_MKT", "device.family (line 5)"},
      {"ZELVO_SW_ROOTDIR", "the top-level key bundle (line 1)"}, {"OPTIONS", "the top-level key options (line 3)"},
  };
  std::vector<GenerateFault> cases;
  for (const auto& o : overrides) {
    cases.emplace_back(o.variable, std::vector<std::pair<std::string, std::string>>{},
                       std::string("[variables]\nSPEED = \"STD\"\n") + o.variable + " = \"BOGUS\"\n", "", 2,
                       std::string("@/job.toml:12: variables.") + o.variable + ": the job sets " + o.variable +
                           " from " + o.place + cannot);
  }
  ExpectFaults(cases);
}

// TOML texts that would exhaust the parser's stack are refused by their bounds before it sees
// them; a syntax error names line and column and shows no text of the file.
TEST(GenerateFaults, TomlText) {
  std::string deepKey = "a";
  for (int part = 1; part < 60000; ++part) deepKey += ".a";
  std::string deepHeader = "[a";
  for (int part = 1; part < 20; ++part) deepHeader += ".a";
  std::string quotedParts = "\"a\"";
  for (int part = 1; part < 17; ++part) quotedParts += ".\"a\"";
  const std::string nesting = "arrays, inline tables and table headers nest at most 16 deep";
  ExpectFaults({
      {"dotted key of 60000 parts", {{"job.toml", deepKey + " = 1\n"}}, "", "", 2,
       "@/job.toml:1:32: a dotted key has at most 16 parts"},
      {"table header of 20 parts", {{"job.toml", "output = \"x.stp\"\n" + deepHeader + "]\n"}}, "", "", 2,
       "@/job.toml:2:33: a dotted key has at most 16 parts"},
      {"quoted parts of a dotted key", {{"job.toml", quotedParts + " = 1\n"}}, "", "", 2,
       "@/job.toml:1:64: a dotted key has at most 16 parts"},
      {"arrays 10000 deep", {{"job.toml", "x = " + std::string(10000, '[') + "\n"}}, "", "", 2,
       "@/job.toml:1:21: " + nesting},
      {"inline tables 300 deep", {{"job.toml", "x = " + std::string(300, '{') + "\n"}}, "", "", 2,
       "@/job.toml:1:21: " + nesting},
      // Brackets and dots in strings and comments are neither nesting nor key parts: the file is
      // read on to its own fault.
      {"brackets in strings and comments",
       {{"job.toml", "# " + std::string(40, '[') + "\nx = \"" + std::string(40, '[') + "\"\ny = '''\n" +
                         std::string(40, '{') + "'''\nz = \"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r\"\n"}},
       "", "", 2, "@/job.toml:2: x: unknown key"},
      {"key text as the job", {{"job.toml", kPassKey + "\n"}}, "", "", 2,
       "@/job.toml:1:33: Error while parsing key-value pair: expected '=', saw '\\n'"},
      GenerateFault("key text in a TOML syntax error", {{"job.toml", "output = " + kAesKey + "\n"}}, "", "", 2,
                    "@/job.toml:1:")
          .Secret(kAesKey.substr(0, 8)),
  });
}

// Key sources that printed a key, and a pass key that locks the device for good unasked.
TEST(GenerateFaults, KeysAndSecrets) {
  const std::string security = "[security]\nsecurity_setting = true\n";
  ExpectFaults({
      GenerateFault("key file of 31 digits", {{"pass.key", kPassKey.substr(0, 31) + "\n"}}, kPassKeyTable, "", 2,
                    "@/pass.key:1: security.pass_key_file: a key is 32 hexadecimal digits")
          .Secret(kPassKey.substr(0, 31)),
      {"pass key of only 00 and FF bytes", {}, security + "pass_key_file = \"locking.key\"\n", "", 2,
       "@/job.toml:12: security.pass_key_file: a pass key of only 00 and FF bytes makes the security setting lock "
       "the device for good (PERMLOCK: it can never be unlocked); give security.permanent_lock = true to ask for "
       "that"},
      {"permanent lock asked with an ordinary pass key", {}, security + "permanent_lock = true\n" + "pass_key_file = \"pass.key\"\n",
       "", 2, "@/job.toml:12: security.permanent_lock: the pass key does not lock the device for good"},
      {"permanent lock without the security setting", {},
       "[security]\npermanent_lock = true\npass_key_file = \"locking.key\"\n", "", 2,
       "@/job.toml:11: security.permanent_lock: a permanent lock is made by the security setting"},
      {"key text as a pass key variable", {}, "[security]\npass_key_env = \"" + kPassKey + "\"\n", "", 2,
       "security.pass_key_env: environment variable (a name like a key text, not shown) is not set"},
      {"key text as an AES key variable", {}, "[security]\naes_key_env = \"" + kAesKey + "\"\n", "", 2,
       "security.aes_key_env: environment variable (a name like a key text, not shown) is not set"},
      {"key text as a key file's name", {}, "[security]\npass_key_file = \"keys/" + kPassKey + "\"\n", "", 2,
       "@/job.toml:11: security.pass_key_file: file not found: (a path like a key text, not shown)"},
      {"key text as the name of a malformed key file", {{kAesKey, kAesKey.substr(1) + "\n"}},
       "[security]\naes_key_file = \"" + kAesKey + "\"\n", "", 2,
       "(a path like a key text, not shown):1: security.aes_key_file: a key is 32 hexadecimal digits"},
  });
}

// An output that is an input of the run would replace it with programming text.
TEST(GenerateFaults, OutputOverAnInput) {
  const std::string replaces = " of this run: writing the programming files would replace it";
  ExpectFaults({
      {"core data file", {}, "", "-o @/core.dat", 2,
       "gadro: invalid job: -o/--output: @/core.dat is the core data file (core.file)" + replaces},
      {"job file", {}, "", "-o @/job.toml", 2, "-o/--output: @/job.toml is the job file" + replaces},
      {"pass key file", {}, kPassKeyTable, "-o @/pass.key", 2,
       "-o/--output: @/pass.key is the pass key file (security.pass_key_file)" + replaces},
      {"template", {}, "", "-o @/bundle/templates/orvane.xml", 2,
       "@/bundle/templates/orvane.xml is the die's JESD71 template" + replaces},
      {"output named in the job",
       {{"job.toml", Replaced(JobText(kTop, kDevice, "core.dat", kFromTable), "out/design.stp", "from.xml")}}, "", "",
       2, "gadro: invalid job: @/job.toml:2: output: @/from.xml is the FROM map file (from.map)" + replaces},
      GenerateFault("SVF file of the output", {{"x.stp_V.SVF", ExampleFile("designs/small/small.dat")}}, "",
                    "-o @/x.stp", 2, "@/x.stp_V.SVF is the core data file (core.file)" + replaces)
          .Core("x.stp_V.SVF"),
      GenerateFault("numbered file of a FROM split", {{"design_2.stp", ExampleFile("designs/small/small.dat")}},
                    kFromTable, "-o @/design.stp", 2, "@/design_2.stp is the core data file (core.file)" + replaces)
          .Core("design_2.stp"),
  });
}

// Output folders that cannot take the files, a full disk, hostile templates.
TEST(GenerateFaults, OutputFolderAndTemplate) {
  ExpectFaults({
      {"output under a regular file", {{"blocker", "a file, not a folder"}}, "", "-o @/blocker/design.stp", 2,
       "cannot create the output folder @/blocker"},
      {"output is a folder", {}, "", "-o @/out", 2, "the output @/out is a folder"},
      GenerateFault("disk full while writing an SVF file", {}, "", "", 1,
                    "cannot write SVF file @/out/design.stp_EPV.SVF")
          .FileSizeLimit(128 << 10),  // below the program file only: the files are written at once
      GenerateFault("disk full while writing the STAPL file", {}, "", "--options \"\"", 1,
                    "cannot write the STAPL file \"@/out/design.stp\"")
          .FileSizeLimit(8 << 10),
      {"template with an external entity",
       {{"bundle/templates/orvane.xml", ReadWholeFile(kSource + "/fuzz/corpus/template/external_entity.xml")}}, "", "",
       1, "the algorithm template \"@/bundle/templates/orvane.xml\" at line 6, column 28: unable to open external entity 'marker.txt'"},
      {"billion-laughs template",
       {{"bundle/templates/orvane.xml", ReadWholeFile(kSource + "/fuzz/corpus/template/entity_bomb.xml")}}, "", "", 1,
       "the algorithm template \"@/bundle/templates/orvane.xml\""},
  });
}

TEST(GenerateFaults, AMissingOutputFolderIsCreatedAndRemovedAgainWhenTheRunFails) {
  FaultFolder folder("new_folder");
  folder.Write("job.toml", JobText(kTop, kDevice, "core.dat", ""));
  const fs::path output = folder.Folder() / "new" / "deeper" / "design.stp";
  CommandResult result = RunGadro("generate " + Quote(folder.File("job.toml")) + " -o " + Quote(output.string()));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(Names(output.parent_path()),
            (std::set<std::string>{"design.stp", "design.stp_EPV.SVF", "design.stp_V.SVF"}));

  fs::remove_all(folder.Folder() / "new");
  folder.Write("core.dat", "");
  result = RunGadro("generate " + Quote(folder.File("job.toml")) + " -o " + Quote(output.string()));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_FALSE(fs::exists(folder.Folder() / "new")) << "the folders made for a failed run stay behind";
}

TEST(GenerateFaults, ASuccessfulRunReplacesEveryFileOfTheSplitSet) {
  FaultFolder folder("split");
  folder.Write("job.toml", JobText(kTop, kDevice, "core.dat", "[from]\nmap = \"from.xml\"\n"));
  const fs::path out = folder.Folder() / "out";
  std::ofstream(out / "design_2.stp_V.SVF") << kPrevious;
  const CommandResult result = RunGadro("generate " + Quote(folder.File("job.toml")));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  std::set<std::string> expected = {"design.stp"};  // the earlier run's, not of this run's names
  for (const char* file : {"design_1.stp", "design_2.stp", "design_3.stp"}) {
    for (const char* suffix : {"", "_EPV.SVF", "_V.SVF"}) {
      expected.insert(std::string(file) + suffix);
      EXPECT_NE(result.out.find((out / (std::string(file) + suffix)).string()), std::string::npos) << result.out;
    }
  }
  EXPECT_EQ(Names(out), expected);
  EXPECT_NE(ReadWholeFile(out / "design_2.stp_V.SVF"), kPrevious);
}

// The large die's generation takes long enough to be killed while it writes.
TEST(GenerateFaults, AGenerationKilledMidwayLeavesNoFinalFile) {
  const fs::path folder = fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "killed";
  fs::remove_all(folder);
  fs::create_directories(folder / "out");
  const fs::path core = fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "large.dat";
  if (!fs::exists(core)) {
    const CommandResult made = RunCommand("python3 " + Quote(kExamples + "/generate_core.py") +
                                          " --rows 3000 --tiles 30 --seed 2 -o " + Quote(core.string()));
    ASSERT_EQ(made.exitCode, 0) << made.out;
  }
  std::string job = ExampleFile("designs/large/job.toml");
  job.replace(job.find("../../devicedata"), 16, kExamples + "/devicedata");
  job.replace(job.find("../../../out/large/large.stp"), 28, (folder / "out" / "large.stp").string());
  job.replace(job.find("\"large.dat\""), 11, "\"" + core.string() + "\"");
  std::ofstream(folder / "job.toml") << job;

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string program = GADRO_BINARY_DIR "/tools/gadro";
    const std::string jobFile = (folder / "job.toml").string();
    execl(program.c_str(), program.c_str(), "generate", jobFile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Killed once the run writes its first file into the staging folder.
  bool writing = false;
  for (int wait = 0; wait < 6000 && !writing; ++wait) {
    for (const auto& entry : fs::directory_iterator(folder / "out")) {
      if (entry.is_directory() && !faultrun::Names(entry.path()).empty()) writing = true;
    }
    if (!writing) usleep(10000);
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(writing) << "the run wrote nothing within a minute";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it could be killed";
  for (const std::string& name : Names(folder / "out")) {
    EXPECT_EQ(name[0], '.') << name << " is under a final name";
  }
  fs::remove_all(folder);
}

// ---- what the runs that once went wrong now give -------------------------------------------------

bool OwnerOnly(const fs::path& file) {
  const fs::perms others = fs::perms::group_all | fs::perms::others_all;
  return (fs::status(file).permissions() & others) == fs::perms::none;
}

// Files that hold a pass key or a design key are readable by their owner only, and the summary
// says so; files without keys keep the usual mode.
TEST(GenerateResults, FilesWithKeyMaterialAreReadableByTheirOwnerOnly) {
  const mode_t previous = umask(022);
  struct Case {
    const char* name;
    std::string tables;
    std::vector<const char*> ownerOnly;  // suffixes of the files that hold keys
  };
  const std::vector<Case> cases = {
      {"no keys", "", {}},
      {"pass key: every file writes or matches it", kPassKeyTable, {"", "_EPV.SVF", "_V.SVF"}},
      // Without a pass key the SVF files write no key; the STAPL file holds the design key.
      {"design key only", "[security]\naes_key_file = \"aes.key\"\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultFolder folder("owner_only");
    folder.Write("job.toml", JobText(kTop, kDevice, "core.dat", c.tables));
    const CommandResult result = RunGadro("generate " + Quote(folder.File("job.toml")));
    ASSERT_EQ(result.exitCode, 0) << result.out;
    for (const char* suffix : {"", "_EPV.SVF", "_V.SVF"}) {
      const fs::path file = folder.Folder() / "out" / (std::string("design.stp") + suffix);
      bool expected = false;
      for (const char* held : c.ownerOnly) expected = expected || std::string(held) == suffix;
      EXPECT_EQ(OwnerOnly(file), expected) << file;
      const std::string listed = file.string() + "  " + std::to_string(fs::file_size(file)) + " bytes" +
                                 (expected ? ", readable by its owner only\n" : "\n");
      EXPECT_NE(result.out.find(listed), std::string::npos) << listed << " not in\n" << result.out;
    }
  }
  umask(previous);
}

// Texts of the longest length a job may give: every file the run writes passes our own check,
// which holds SVF lines to 256 characters.
TEST(GenerateResults, TextsOfTheLongestLengthGiveFilesThatPassTheCheck) {
  FaultFolder folder("longest_texts");
  const std::string name = "top_" + std::string(124, 'n');
  folder.Write("job.toml", JobText(kTop, kDevice, "core.dat",
                                   "[design]\nname = \"" + name + "\"\nusercode = \"0000BEEF\"\n[[nvm]]\nfile = \"nvm.nvm\"\n" +
                                       "instance = \"" + std::string(128, 'u') + "\"\n" + kPassKeyTable));
  const CommandResult result = RunGadro("generate " + Quote(folder.File("job.toml")));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  for (const char* file : {"out/design.stp", "out/design.stp_EPV.SVF", "out/design.stp_V.SVF"}) {
    EXPECT_NE(ReadWholeFile(folder.File(file)).find(name), std::string::npos) << file << " does not carry the name";
    const CommandResult check = RunGadro("check " + Quote(folder.File(file)));
    EXPECT_EQ(check.exitCode, 0) << file << "\n" << check.out;
  }
}

// A permanent lock is written when the job asks for it in so many words, and the summary says so.
TEST(GenerateResults, APermanentLockAskedForIsWrittenAndAnnounced) {
  FaultFolder folder("permanent");
  folder.Write("job.toml", JobText(kTop, kDevice, "core.dat",
                                   "[security]\nsecurity_setting = true\npermanent_lock = true\n"
                                   "pass_key_file = \"locking.key\"\n"));
  const CommandResult result = RunGadro("generate " + Quote(folder.File("job.toml")));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_NE(result.out.find("Security: security setting, PERMANENT LOCK (the device can never be unlocked), pass key"),
            std::string::npos)
      << result.out;
  EXPECT_NE(ReadWholeFile(folder.File("out/design.stp")).find("NOTE \"SECURITY\" \"PERMLOCK "), std::string::npos);
  EXPECT_EQ(result.out.find(kLockingKey), std::string::npos);
}

// A single-key device derives its key itself: no file writes it, also where a pass key makes the
// SVF program file write the keys.
TEST(GenerateResults, TheDerivedKeyOfASingleKeyDeviceIsInNoFile) {
  FaultFolder folder("single_key");
  const std::string design = kExamples + "/designs/single_key_arm/";
  folder.Write("job.toml", Replaced(JobText(kTop, "family = \"ORVANE\"\ndie = \"M1KS4T2F6\"\npackage = \"FG256\"\n",
                                            design + "arm.dat", kPassKeyTable),
                                    "bundle = \"bundle\"", "bundle = \"" + kExamples + "/devicedata\""));
  const CommandResult result = RunGadro("generate " + Quote(folder.File("job.toml")));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const std::string program = ReadWholeFile(folder.File("out/design.stp_EPV.SVF"));
  EXPECT_NE(program.find("SIR 8 TDI (8B);"), std::string::npos) << "the program file writes the pass key";
  EXPECT_EQ(program.find("SIR 8 TDI (91);"), std::string::npos) << "the program file writes a design key";
  EXPECT_NE(program.find("!Verify DMK"), std::string::npos) << "the device's own key is still checked";
  for (const char* file : {"out/design.stp", "out/design.stp_V.SVF"}) {
    EXPECT_EQ(ReadWholeFile(folder.File(file)).find("BOOLEAN DMK"), std::string::npos) << file;
    EXPECT_EQ(ReadWholeFile(folder.File(file)).find("SIR 8 TDI (91);"), std::string::npos) << file;
  }
}

}  // namespace
