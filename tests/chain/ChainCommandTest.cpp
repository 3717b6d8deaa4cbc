// `gadro chain`: chain file validation, device flags taken from the designs, job and inline designs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FaultRun.h"
#include "RunCommand.h"
#include "ReadWholeFile.h"
#include "ScratchFolder.h"
#include "X25Crc.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = GADRO_SOURCE_DIR;
const std::string kBinary = GADRO_BINARY_DIR;
const std::string kBundle = kSource + "/examples/devicedata";
const std::string kFlagsTemplate = kSource + "/tests/chain/fixtures/flags.xml";
const std::string kShortKey = "5A3C96E1F00D4B27C3A1E8D2B7F06A1";  // 31 digits
const std::string kPassKey = "5A3C96E1F00D4B27C3A1E8D2B7F06A19";  // examples/designs/keys/pass.key
const std::string kAesKey = "2B7E151628AED2A6ABF7158809CF4F3C";   // examples/designs/keys/aes.key

class ChainFolder : public ScratchFolder {
 public:
  explicit ChainFolder(const std::string& name)
      : ScratchFolder(fs::path(GADRO_BINARY_DIR) / "tests" / "chain_command" / name) {
    const fs::path& root = Folder();
    fs::copy_file(kSource + "/examples/designs/small/small.dat", root / "small.dat");
    fs::copy_file(kSource + "/examples/designs/from/from.xml", root / "from.xml");
    fs::copy_file(kSource + "/examples/designs/keys/pass.key", root / "pass.key");
    fs::copy_file(kSource + "/examples/designs/keys/aes.key", root / "aes.key");
    fs::copy_file(kSource + "/examples/chains/sensor_hub/nvm0.nvm", root / "nvm.nvm");
  }
};

int LineOf(const std::string& text, const std::string& marker) {
  const auto at = text.find(marker);
  EXPECT_NE(at, std::string::npos) << "marker " << marker;
  int line = 1;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

const std::string kDeviceTable = "[device.device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"VQ100\"\n";

std::string JobText(const std::string& tables) {
  return "bundle = \"" + kBundle + "\"\noutput = \"unused.stp\"\n" +
         "[device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"VQ100\"\n" + tables;
}

struct BadChain {
  const char* name;
  std::string top;                     // chain keys of device 2
  std::string design = kDeviceTable;   // its design tables
  std::string faultFile = "chain.toml";
  std::string marker;                  // text on the offending line of faultFile
  std::string message;                 // expected after "<faultFile>:<line>: "
  std::string label = "device 2 (target ID 7)";
};

// Device 1 comes from a job file, device 2 is inline and carries the fault.
std::string ChainText(const BadChain& bad) {
  return "bundle = \"" + kBundle + "\"\noutput = \"out/chain.stp\"\n" +
         "[[device]]\ntarget_id = 3\njob = \"job.toml\"\n" + "[[device]] # device 2\n" + bad.top + bad.design;
}

TEST(ChainCommand, EachFaultNamesTheDeviceTheFileTheLineAndTheKey) {
  const std::vector<BadChain> cases = {
      {"unknown key", "target_id = 7\ncolour = 1\n", kDeviceTable, "chain.toml", "colour", "colour: unknown key"},
      {"target ID missing", "", kDeviceTable, "chain.toml", "# device 2", "target_id: missing (an integer is required)",
       "device 2"},
      // A misspelt key is named as such, not as the key it was meant to be gone missing.
      {"target ID misspelt", "target_idd = 7\n", kDeviceTable, "chain.toml", "target_idd",
       "target_idd: unknown key (did you mean target_id?)", "device 2"},
      {"flag misspelt", "target_id = 7\nwrite_cor = true\n", kDeviceTable, "chain.toml", "write_cor",
       "write_cor: unknown key (did you mean write_core?)"},
      {"target ID out of range", "target_id = 0\n", kDeviceTable, "chain.toml", "target_id = 0",
       "target_id: must be from 1 to 1048576", "device 2"},
      {"target ID used twice", "target_id = 3\n", kDeviceTable, "chain.toml", "target_id = 3\n[device.device]",
       "target_id: already used by device 1", "device 2 (target ID 3)"},
      {"job and inline design", "target_id = 7\njob = \"job.toml\"\n", kDeviceTable, "chain.toml", "[device.device]",
       "device: give either job or the design tables, not both"},
      {"no design at all", "target_id = 7\n", "", "chain.toml", "# device 2",
       "device: missing (a job file or the design tables with [device.device] are required)"},
      {"job file not found", "target_id = 7\njob = \"nojob.toml\"\n", "", "chain.toml", "nojob",
       "job: file not found: "},
      {"fault inside the job", "target_id = 7\njob = \"badjob.toml\"\n", "", "badjob.toml", "usercode",
       "design.usercode: must be up to 8 hexadecimal digits"},
      {"flag not a boolean", "target_id = 7\nwrite_core = 1\n", kDeviceTable, "chain.toml", "write_core",
       "write_core: must be true or false"},
      {"FROM region word out of range",
       "target_id = 7\nfrom_region = [{ name = \"S\", start_page = 0, start_word = 16, end_page = 0, end_word = 0 }]\n",
       kDeviceTable, "chain.toml", "from_region", "from_region[0].start_word: must be from 0 to 15"},
      {"FROM region end missing", "target_id = 7\nfrom_region = [{ name = \"S\", start_page = 0, start_word = 1 }]\n",
       kDeviceTable, "chain.toml", "from_region", "from_region[0].end_page: missing (an integer is required)"},
      {"value not a string", "target_id = 7\nvalues = { KDATA = 5 }\n", kDeviceTable, "chain.toml", "KDATA",
       "values.KDATA: must be a string"},
      {"template not found", "target_id = 7\ntemplate = \"none.xml\"\n", kDeviceTable, "chain.toml", "none.xml",
       "template: file not found: "},
      {"inline core file not found", "target_id = 7\n", kDeviceTable + "[device.core]\nfile = \"absent.dat\"\n",
       "chain.toml", "absent", "core.file: file not found: "},
      {"core rows of unequal length", "target_id = 7\n", kDeviceTable + "[device.core]\nfile = \"uneven.dat\"\n",
       "chain.toml", "uneven",
       "core.file: " + kBinary + "/tests/chain_command/bad/uneven.dat:2: row 1 has 2 bits, the lock row 832"},
      {"inline unknown design key", "target_id = 7\n", kDeviceTable + "[device.design]\nspeed = 3\n", "chain.toml",
       "speed", "design.speed: unknown key"},
      {"inline die without settings", "target_id = 7\n",
       "[device.device]\nfamily = \"ORVANE\"\ndie = \"NODIE\"\npackage = \"VQ100\"\n", "chain.toml", "NODIE",
       "device.die: no settings file for this die: "},
      {"NVM data file malformed", "target_id = 7\n",
       kDeviceTable + "[[device.nvm]]\nfile = \"bad.nvm\"\ninstance = \"u0\"\n", "chain.toml", "bad.nvm",
       "nvm[0].file: "},
      {"plain and encrypted NVM on one device", "target_id = 7\n",
       kDeviceTable + "[[device.nvm]]\nfile = \"nvm.nvm\"\ninstance = \"u0\"\n"
                      "[[device.nvm]]\nfile = \"nvm.nvm\"\ninstance = \"u1\"\nmodule = 1\nencrypt = true\n"
                      "[device.security]\nsecured_device = true\naes_key_file = \"aes.key\"\n",
       "chain.toml", "instance = \"u1\"",
       "nvm[1].instance: is encrypted and instance u0 is not: a chain device's NVM instances are all plain or all "
       "encrypted"},
      // Security the chain cannot program is refused, never left out.
      {"pass key written without one", "target_id = 7\nwrite_pass_code = true\n", kDeviceTable, "chain.toml",
       "write_pass_code", "write_pass_code: the design gives no pass key (security.pass_key_file or its environment variable)"},
      {"AES key written without one", "target_id = 7\nwrite_dmk = true\n",
       kDeviceTable + "[device.security]\npass_key_file = \"pass.key\"\n", "chain.toml", "write_dmk",
       "write_dmk: the design gives no AES key (security.aes_key_file or its environment variable)"},
      {"AES key written without the pass key", "target_id = 7\nwrite_dmk = true\n",
       kDeviceTable + "[device.security]\nsecured_device = true\naes_key_file = \"aes.key\"\n", "chain.toml",
       "write_dmk", "write_dmk: the AES key is programmed with the pass key (write_pass_code) or in the security "
       "setting (write_sec_header), as in a single-device program"},
      {"AES key written, the pass key not", "target_id = 7\nwrite_pass_code = false\n",
       kDeviceTable + "[device.security]\npass_key_file = \"pass.key\"\naes_key_file = \"aes.key\"\n", "chain.toml",
       "write_pass_code", "write_pass_code: the AES key is programmed with the pass key (write_pass_code)"},
      {"security setting without the pass key", "target_id = 7\nwrite_sec_header = true\n", kDeviceTable,
       "chain.toml", "write_sec_header",
       "write_sec_header: the security setting programs the pass key: it needs the pass key and write_pass_code"},
      {"encrypted FROM", "target_id = 7\n",
       kDeviceTable + "[device.from]\nmap = \"from.xml\"\nencrypt = true\n"
                      "[device.security]\nsecured_device = true\naes_key_file = \"aes.key\"\n",
       "chain.toml", "encrypt = true",
       "from.encrypt: a chain cannot program an encrypted FROM: its FROM content is the values of from_region"},
      {"encrypted core of plain rows", "target_id = 7\n",
       kDeviceTable + "[device.core]\nfile = \"small.dat\"\nencrypt = true\n"
                      "[device.security]\nsecured_device = true\naes_key_file = \"aes.key\"\n",
       "chain.toml", "small.dat",
       "core.file: " + kBinary + "/tests/chain_command/bad/small.dat:1: the lock row has 832 bits; the encrypted rows "
       "of KQ4T2F6 have 1024 (EncRowBits)"},
      {"malformed key file", "target_id = 7\n",
       kDeviceTable + "[device.security]\npass_key_file = \"short.key\"\n", "short.key", kShortKey,
       "security.pass_key_file: a key is 32 hexadecimal digits"},
      {"devices not tables", "", "", "chain.toml", "# device 2", "device: must be an array of tables ([[device]])", ""},
  };
  ChainFolder folder("bad");
  folder.Write("job.toml", JobText("[core]\nfile = \"small.dat\"\n"));
  const std::string badJob = JobText("[design]\nusercode = \"XYZ\"\n");
  folder.Write("badjob.toml", badJob);
  folder.Write("bad.nvm", "PARTITION 0x100 4 0 0 0\n00 11\nEND\n");
  folder.Write("short.key", kShortKey + "\n");
  folder.Write("uneven.dat", std::string(832, '1') + "\n01\n");
  for (const BadChain& bad : cases) {
    std::string text = ChainText(bad);
    if (bad.label.empty()) text = "bundle = \"" + kBundle + "\"\noutput = \"out/chain.stp\"\ndevice = 3 # device 2\n";
    const std::string chain = folder.Write("chain.toml", text);
    const CommandResult result = RunGadro("chain " + Quote(chain));
    EXPECT_EQ(result.exitCode, 2) << bad.name << "\n" << result.out;
    const std::string faultText = bad.faultFile == "chain.toml" ? text
                                  : bad.faultFile == "badjob.toml" ? badJob
                                                                  : kShortKey;
    const std::string expected = "gadro chain: " + (bad.label.empty() ? "" : bad.label + ": ") +
                                 folder.File(bad.faultFile) + ":" + std::to_string(LineOf(faultText, bad.marker)) +
                                 ": " + bad.message;
    EXPECT_NE(result.out.find(expected), std::string::npos)
        << bad.name << ": expected \"" << expected << "\" in\n" << result.out;
    EXPECT_EQ(result.out.find(kShortKey), std::string::npos) << bad.name << ": key text printed";
    EXPECT_FALSE(fs::exists(folder.File("out/chain.stp"))) << bad.name;
  }
}

TEST(ChainCommand, DeviceFlagsFollowTheDesignUnlessGivenExplicitly) {
  // Flag order in the fixture: security header, core, FROM, encrypt core, encrypt FROM, DMK, pass code.
  struct FlagCase {
    const char* name;
    std::string device;  // chain keys and design tables of the device, after its target ID
    std::string flags;
  };
  const std::string core = "[device.core]\nfile = \"small.dat\"\nencrypt = true\n";
  // The rows of an encrypted core, as its data file holds them.
  const std::string encryptedCore = "[device.core]\nfile = \"" + kSource + "/examples/designs/secured/secured.dat\"\nencrypt = true\n";
  const std::string secured = "[device.security]\nsecured_device = true\naes_key_file = \"aes.key\"\n";
  const std::vector<FlagCase> cases = {
      {"nothing to program", kDeviceTable, "0000000"},
      {"core, encryption asked without a secured device", kDeviceTable + core, "0100000"},
      // The AES key is written where a single-device program writes it: with the pass key.
      {"encrypted core on a secured device", kDeviceTable + encryptedCore + secured, "0101000"},
      {"encrypted core and both keys on a secured device",
       kDeviceTable + encryptedCore + secured + "pass_key_file = \"pass.key\"\n", "0101011"},
      {"FROM regions only",
       "from_region = [{ name = \"S\", start_page = 0, start_word = 3, end_page = 0, end_word = 0 }]\n" + kDeviceTable,
       "0010000"},
      {"security setting: no encryption, keys written",
       kDeviceTable + core +
           "[device.security]\nsecured_device = true\nsecurity_setting = true\npass_key_file = \"pass.key\"\n"
           "aes_key_file = \"aes.key\"\n",
       "1100011"},
      {"explicit flags win",
       "write_core = false\nencrypt_core = true\nwrite_pass_code = false\n" + kDeviceTable + core +
           "[device.security]\npass_key_file = \"pass.key\"\n",
       "0001000"},
      {"design from a job file", "job = \"job.toml\"\n", "0100001"},
  };
  ChainFolder folder("flags");
  folder.Write("job.toml", JobText("[core]\nfile = \"small.dat\"\n[security]\npass_key_file = \"pass.key\"\n"));
  std::string text = "bundle = \"" + kBundle + "\"\noutput = \"flags.stp\"\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    text += "[[device]]\ntarget_id = " + std::to_string(i + 1) + "\ntemplate = \"" + kFlagsTemplate + "\"\n" +
            cases[i].device;
  }
  const std::string chain = folder.Write("flags.toml", text);
  const CommandResult result = RunGadro("chain " + Quote(chain), "SOURCE_DATE_EPOCH=1700000000");
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const std::string written = ReadWholeFile(folder.File("flags.stp"));
  std::string chainFlags(7, '0');
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string line = "DATA D_DEV" + std::to_string(i + 1) + " \"" + cases[i].flags + "\"";
    EXPECT_NE(written.find(line), std::string::npos) << cases[i].name << ": expected " << line << " in\n" << written;
    for (int f = 0; f < 7; ++f) chainFlags[f] = cases[i].flags[f] == '1' ? '1' : chainFlags[f];
  }
  EXPECT_NE(written.find("NOTE \"CHAIN\" \"" + chainFlags + "\";"), std::string::npos) << written;
  EXPECT_TRUE(CrcStatementMatches(written));
  EXPECT_EQ(result.out.find("5A3C96E1F00D4B27C3A1E8D2B7F06A19"), std::string::npos) << "pass key printed";
}

TEST(ChainCommand, UsercodeVariablesAndValuesReachTheDeviceStore) {
  ChainFolder folder("values");
  const std::string chain = folder.Write(
      "values.toml", "bundle = \"" + kBundle + "\"\noutput = \"values.stp\"\n[[device]]\ntarget_id = 5\ntemplate = \"" +
                         kFlagsTemplate + "\"\nvalues = { EXTRA = \"given\" }\n" + kDeviceTable +
                         "[device.design]\nusercode = \"0000BEEF\"\n[device.variables]\nPRG_BSR_SET_IO = \"SAMPLE\"\n");
  const CommandResult result = RunGadro("chain " + Quote(chain));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const std::string written = ReadWholeFile(folder.File("values.stp"));
  EXPECT_NE(written.find("DATA D_DEV5 \"0000000\" \"0000BEEF\" \"SAMPLE\" \"given\";"), std::string::npos) << written;
}

TEST(ChainCommand, JobAndInlineDesignsWriteTheSameChainFile) {
  ChainFolder folder("same");
  const std::string job = kSource + "/examples/chains/sensor_hub/job.toml";
  const std::string templateKey = "template = \"" + kBundle + "/templates/chain.xml\"\n";
  const std::string head = "bundle = \"" + kBundle + "\"\noutput = \"chain.stp\"\n[[device]]\ntarget_id = 2\n" + templateKey;
  folder.Write("by_job.toml", head + "job = \"" + job + "\"\n");
  folder.Write("inline.toml", head +
                                  "[device.device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"FG484\"\n"
                                  "[device.design]\nname = \"sensor_hub\"\nusercode = \"00001234\"\n"
                                  "[device.core]\nfile = \"small.dat\"\n"
                                  "[[device.nvm]]\nfile = \"nvm.nvm\"\ninstance = \"nvm0\"\nmodule = 0\n");
  std::vector<std::string> written;
  std::vector<std::string> printed;
  for (const char* name : {"by_job", "inline"}) {
    const std::string output = folder.File(std::string(name) + ".stp");
    const CommandResult result = RunGadro("chain " + Quote(folder.File(std::string(name) + ".toml")) + " -o " +
                                              Quote(output),
                                          "SOURCE_DATE_EPOCH=1700000000");
    ASSERT_EQ(result.exitCode, 0) << name << "\n" << result.out;
    written.push_back(ReadWholeFile(output));
    printed.push_back(result.out);
  }
  EXPECT_NE(written[0].find("BOOLEAN NvmData_DEV2_0[1024]"), std::string::npos) << written[0];
  EXPECT_NE(written[0].find("DO_PROGRAM_DEV2"), std::string::npos) << written[0];
  EXPECT_EQ(written[0], written[1]);
  EXPECT_FALSE(fs::exists(folder.File("chain.stp"))) << "-o replaces the chain's output";
  // The run reports what it wrote: the file with its size, then the devices in chain order.
  const std::string summary = "Chain of 1 devices written:\n  " + folder.File("by_job.stp") + "  " +
                              std::to_string(fs::file_size(folder.File("by_job.stp"))) +
                              " bytes\nChain order (TDI first):\n  1. target ID 2: KQ4T2F6 (ORVANE, FG484), design "
                              "sensor_hub\n";
  EXPECT_EQ(printed[0], summary);
}

// A text of 0 and 1 as hexadecimal digits, most significant first (its length a multiple of 4).
std::string BinaryToHex(const std::string& bits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = 0; i < bits.size(); i += 4) hex += kDigits[std::stoi(bits.substr(i, 4), nullptr, 2)];
  return hex;
}

// The core data file's rows as the file holds them: plain rows of RowBits, or on a secured device
// with an encrypted core the encrypted rows of EncRowBits, written as AES blocks (DF) after the AES
// engine is started.
TEST(ChainCommand, CoreDataReachesTheChainFilePlainOrEncryptedAsTheFileHoldsIt) {
  // The rows go last row first, each from its last character, as the lock row does: read back as
  // one number, most significant bit first, each is its text in file order.
  ChainFolder folder("core");
  const auto coreFile = [](std::size_t width, std::string& lock, std::string& rows) {
    lock = "101" + std::string(width - 3, '0');
    std::string file = lock + "\n";
    for (std::size_t row = 0; row < 48; ++row) {
      std::string text(width, '0');
      text[row] = '1';
      text[width - 1 - row] = row % 2 == 0 ? '1' : '0';
      rows += text;
      file += text + "\n";
    }
    return file;
  };
  std::string plainLock, plainRows, encLock, encRows;
  folder.Write("rows.dat", coreFile(832, plainLock, plainRows));
  folder.Write("enc.dat", coreFile(1024, encLock, encRows));
  const std::string device = "template = \"" + kBundle + "/templates/chain.xml\"\n" + kDeviceTable;
  const std::string chain = folder.Write(
      "core.toml", "bundle = \"" + kBundle + "\"\noutput = \"core.stp\"\n[[device]]\ntarget_id = 4\n" + device +
                       "[device.core]\nfile = \"rows.dat\"\nencrypt = true\n[[device]]\ntarget_id = 5\n" + device +
                       "[device.core]\nfile = \"enc.dat\"\nencrypt = true\n"
                       "[device.security]\nsecured_device = true\naes_key_file = \"aes.key\"\n");
  const CommandResult result = RunGadro("chain " + Quote(chain));
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const std::string written = ReadWholeFile(folder.File("core.stp"));
  EXPECT_NE(written.find("BOOLEAN RLOCK_DATA_DEV4[832] = $" + BinaryToHex(plainLock) + ";"), std::string::npos) << written;
  EXPECT_NE(written.find("BOOLEAN ARRAY_BITS_DEV4[39936] = $" + BinaryToHex(plainRows) + ";"), std::string::npos) << written;
  EXPECT_NE(written.find("BOOLEAN RLOCK_DATA_DEV5[1024] = $" + BinaryToHex(encLock) + ";"), std::string::npos) << written;
  EXPECT_NE(written.find("BOOLEAN ARRAY_BITS_DEV5[49152] = $" + BinaryToHex(encRows) + ";"), std::string::npos) << written;
  EXPECT_NE(written.find("INTEGER ROW_WORDS_DEV5 = 8;"), std::string::npos) << written;
  const auto procedure = [&](const std::string& name) {
    const std::size_t at = written.find("PROCEDURE " + name + " ");
    return at == std::string::npos ? std::string() : written.substr(at, written.find("ENDPROC;", at) - at);
  };
  for (const char* name : {"DO_PROGRAM_ARRAY_DEV5", "DO_VERIFY_ARRAY_DEV5", "DO_PROGRAM_RLOCK_DEV5"}) {
    const std::string body = procedure(name);
    EXPECT_NE(body.find("IRSCAN 8, $DF;"), std::string::npos) << name << ":\n" << body;
    EXPECT_EQ(body.find("IRSCAN 8, $89;"), std::string::npos) << name << ":\n" << body;
    const std::string plain = procedure(std::string(name).replace(std::string(name).size() - 1, 1, "4"));
    EXPECT_NE(plain.find("IRSCAN 8, $89;"), std::string::npos) << name << ":\n" << plain;
    EXPECT_EQ(plain.find("IRSCAN 8, $DF;"), std::string::npos) << name << ":\n" << plain;
  }
  EXPECT_NE(procedure("DO_PROGRAM_ARRAY_DEV5").find("CALL DO_INIT_AES_DEV5;"), std::string::npos);
  EXPECT_NE(written.find("ACTION PROGRAM = DO_PROGRAM_DEV4, DO_PROGRAM_DEV5, DO_EXIT;"), std::string::npos);
  EXPECT_TRUE(CrcStatementMatches(written));
}

TEST(ChainCommand, FailedWritingLeavesNoPartialChainFile) {
  ChainFolder folder("failure");
  folder.Write("broken.xml", "<?xml version=\"1.0\"?>\n<algorithm><note>NOTE;</algorithm>\n");
  const std::string chain = folder.Write("broken.toml", "bundle = \"" + kBundle +
                                                            "\"\noutput = \"broken.stp\"\n[[device]]\ntarget_id = 1\n"
                                                            "template = \"broken.xml\"\n" + kDeviceTable);
  const CommandResult result = RunGadro("chain " + Quote(chain));
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("gadro chain: chain: writing " + folder.File("broken.stp") +
                            " failed while writing the notes and actions from " + folder.File("broken.xml")),
            std::string::npos)
      << result.out;
  EXPECT_FALSE(fs::exists(folder.File("broken.stp")));
}

// Broken data and a hostile environment: each fault gives its exit status and a message naming the
// file at fault; no file of the folder is changed (the chain file of an earlier run stays as it
// was), nothing else is left and no key text is printed. The tables go by the input at fault.
const std::string kFaultDesign =
    kDeviceTable + "[device.core]\nfile = \"core.dat\"\n[device.security]\npass_key_file = \"pass.key\"\n";

struct ChainFault {
  ChainFault(const char* name, std::vector<std::pair<std::string, std::string>> files, std::string device,
             std::string arguments, int exitCode, std::string message)
      : name(name), files(std::move(files)), device(std::move(device)), arguments(std::move(arguments)),
        exitCode(exitCode), message(std::move(message)) {}
  ChainFault& Design(const std::string& tables) { design = tables; return *this; }
  ChainFault& FileSizeLimit(long bytes) { fileSizeLimit = bytes; return *this; }
  ChainFault& Secret(const std::string& text) { secret = text; return *this; }

  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // written into the folder before the run
  std::string device;     // chain keys of the device, before its design tables
  std::string arguments;  // after the chain file; "@" is the folder
  int exitCode;
  std::string message;    // "@" is the folder
  std::string design = kFaultDesign;  // the device's design tables
  long fileSizeLimit = 0;
  std::string secret;     // a text the run must never print
};

// The contents of every regular file under folder, by path.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink()) contents[entry.path().string()] = ReadWholeFile(entry.path());
  }
  return contents;
}

void ExpectChainFaults(const std::vector<ChainFault>& cases) {
  const std::string previous = "previous good run\n";
  for (const ChainFault& fault : cases) {
    SCOPED_TRACE(fault.name);
    // A folder per test: ctest runs the tables side by side.
    ChainFolder folder(std::string("fault_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string where = folder.Folder().string();
    folder.Write("core.dat", ReadWholeFile(kSource + "/examples/designs/small/small.dat"));
    folder.Write("chain.toml", "bundle = \"" + kBundle + "\"\noutput = \"out/chain.stp\"\n[[device]]\ntarget_id = 1\n" +
                                   fault.device + fault.design);
    for (const auto& [name, text] : fault.files) folder.Write(name, text);
    fs::create_directories(folder.File("out"));
    folder.Write("out/chain.stp", previous);
    const std::map<std::string, std::string> before = Contents(folder.Folder());

    const CommandResult result = faultrun::RunGadroLimited(
        "chain " + Quote(folder.File("chain.toml")) + " " + faultrun::Expand(fault.arguments, where), fault.fileSizeLimit);
    EXPECT_EQ(result.exitCode, fault.exitCode) << result.out;
    const std::string message = faultrun::Expand(fault.message, where);
    EXPECT_NE(result.out.find(message), std::string::npos) << "expected \"" << message << "\" in\n" << result.out;
    EXPECT_TRUE(Contents(folder.Folder()) == before) << "a file of the folder was changed or added";
    EXPECT_EQ(ReadWholeFile(folder.File("out/chain.stp")), previous);
    EXPECT_EQ(faultrun::Names(folder.File("out")), std::set<std::string>{"chain.stp"});
    for (const std::string& secret : {kShortKey, kPassKey, kAesKey, fault.secret}) {
      if (!secret.empty()) {
        EXPECT_EQ(result.out.find(secret), std::string::npos) << "printed: " << secret;
      }
    }
  }
}

const std::string kRow(832, '0');
const std::string kCoreKeyLine = "@/chain.toml:10: core.file: @/core.dat";

// The lock row and rows array rows of width characters.
std::string CoreFile(int rows, std::size_t width) {
  std::string text;
  for (int row = 0; row <= rows; ++row) text += std::string(width, '0') + "\n";
  return text;
}

TEST(ChainFaults, CoreData) {
  const std::string onlyZeroAndOne = "; a core data file holds only the characters 0 and 1, blanks and line ends";
  ExpectChainFaults({
      {"empty core data file", {{"core.dat", ""}}, "", "", 2,
       kCoreKeyLine + ": a core data file holds a lock row and at least one array row"},
      {"core row one bit short", {{"core.dat", kRow + "\n" + kRow + "\n\n" + kRow.substr(1) + "\n"}}, "", "", 2,
       kCoreKeyLine + ":4: row 2 has 831 bits, the lock row 832"},
      // A file larger than the die's rows can fill is refused before it is read.
      {"core row of 50 MB", {{"core.dat", kRow + "\n" + std::string(50u << 20, '1') + "\n"}}, "", "", 2,
       kCoreKeyLine + ": the file has 52429634 bytes, more than the 100352 bytes it may have"},
      {"rows of 100 bits", {{"core.dat", CoreFile(48, 100)}}, "", "", 2,
       kCoreKeyLine + ":1: the lock row has 100 bits; the plain rows of KQ4T2F6 have 832 (RowBits)"},
      {"10 array rows", {{"core.dat", CoreFile(10, 832)}}, "", "", 2,
       kCoreKeyLine + ": holds 10 array rows after the lock row; KQ4T2F6 has 48 (NumberOfMapRows)"},
      {"98 array rows", {{"core.dat", CoreFile(98, 832)}}, "", "", 2,
       kCoreKeyLine + ": holds 98 array rows after the lock row; KQ4T2F6 has 48 (NumberOfMapRows)"},
      {"letter l for 1", {{"core.dat", kRow + "\n" + kRow + "\n0000l000\n"}}, "", "", 2,
       kCoreKeyLine + ":3:5: character 'l'" + onlyZeroAndOne},
      {"byte above ASCII", {{"core.dat", kRow + "\n01\xE9\n"}}, "", "", 2, kCoreKeyLine + ":2:3: character code 0xE9"},
      {"UTF-8 byte-order mark", {{"core.dat", "\xEF\xBB\xBF" + CoreFile(48, 832)}}, "", "", 2,
       kCoreKeyLine + ":1:1: starts with a UTF-8 byte-order mark"},
  });
}

TEST(ChainFaults, FromRegions) {
  const std::string region = "from_region = [{ name = \"";
  const std::string at = "\", start_page = 1, start_word = 2, end_page = 1, end_word = 0 }";
  const std::string serial = "{ name = \"Serial\", start_page = 0, start_word = 3, end_page = 0, end_word = 0 }";
  ExpectChainFaults({
      {"name with a space", {}, region + "SER NUM" + at + "]\n", "", 2,
       "@/chain.toml:5: from_region[0].name: the region is declared as SER NUM_DEV1 in the chain program: a name "
       "holds only letters, digits and underscores"},
      {"statements in a name", {}, region + "X[7..0] = $FF; EXIT 0; '" + at + "]\n", "", 2,
       "from_region[0].name: the region is declared as X[7..0] = $FF; EXIT 0; '_DEV1 in the chain program"},
      {"name too long once suffixed", {}, region + std::string(28, 'N') + at + "]\n", "", 2,
       "from_region[0].name: the region is declared as " + std::string(28, 'N') +
           "_DEV1 in the chain program: a name has at most 32 characters, this one 33"},
      {"name starting with a digit", {}, region + "1st" + at + "]\n", "", 2, "a name starts with a letter"},
      {"the page buffer's name", {}, region + "buff128" + at + "]\n", "", 2,
       "from_region[0].name: the name of the device's FROM page buffer"},
      {"name given twice", {}, "from_region = [" + serial + ", { name = \" SERIAL \"" + at.substr(1) + "]\n", "", 2,
       "from_region[1].name: from_region[0] has the same name (STAPL names do not differ by letter case)"},
      {"overlapping regions", {}, "from_region = [" + serial +
                                     ", { name = \"Key\", start_page = 1, start_word = 0, end_page = 0, end_word = 3 }]\n",
       "", 2, "from_region[1].name: the region overlaps from_region[0] (Serial)"},
      {"region ending above its start", {},
       "from_region = [{ name = \"Key\", start_page = 0, start_word = 3, end_page = 1, end_word = 0 }]\n", "", 2,
       "from_region[0].end_page: the region ends (page 1 word 0) above its start"},
  });
}

TEST(ChainFaults, NvmData) {
  const std::string nvm = "[[device.nvm]]\nfile = \"nvm.nvm\"\ninstance = \"u0\"\n";
  ExpectChainFaults({
      ChainFault("address inside a page", {{"nvm.nvm", "PARTITION 0x10 1 0 0 0\n00\nEND\n"}}, "", "", 2,
                 "nvm[0].file: ERROR: @/nvm.nvm:1:11: address 0x10 is not on a page")
          .Design(kDeviceTable + nvm),
      ChainFault("partition past the module's last page", {{"nvm.nvm", "PARTITION 0xFFF00 129 0 0 0\n00\nEND\n"}}, "",
                 "", 2, "nvm[0].file: ERROR: @/nvm.nvm:1: the partition at 0xFFF00 of 129 bytes runs past the module's last page")
          .Design(kDeviceTable + nvm),
      ChainFault("empty NVM data file", {{"nvm.nvm", "# nothing\n"}}, "", "", 2,
                 "nvm[0].file: ERROR: @/nvm.nvm:1: no partition in the file")
          .Design(kDeviceTable + nvm),
      ChainFault("two instances on one module", {}, "", "", 2,
                 "@/chain.toml:15: nvm[1].module: module 0 is already programmed by nvm[0]")
          .Design(kDeviceTable + nvm + "[[device.nvm]]\nfile = \"nvm.nvm\"\ninstance = \"u1\"\nmodule = 0\n"),
  });
}

TEST(ChainFaults, TextFieldsAndDesign) {
  const std::string device = "[device.device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\n";
  ExpectChainFaults({
      ChainFault("line feed in the design name", {}, "", "", 2,
                 "@/chain.toml:10: design.name: holds a line feed at character 4; the text is copied into STAPL "
                 "strings and SVF comments")
          .Design(kDeviceTable + "[device.design]\nname = \"top\\nEXIT 0;\"\n"),
      ChainFault("quote in a variable", {}, "", "", 2,
                 "@/chain.toml:10: variables.TEMPR: holds a double quote at character 4")
          .Design(kDeviceTable + "[device.variables]\nTEMPR = 'COM\"'\n"),
      ChainFault("package the die does not come in", {}, "", "", 2,
                 "@/chain.toml:8: device.package: the die KQ4T2F6 comes in the packages VQ100, TQ144, FG144, FG484, "
                 "not QQ100 (did you mean VQ100?)")
          .Design(device + "package = \"QQ100\"\n"),
      ChainFault("family not the die's", {}, "", "", 2,
                 "@/chain.toml:6: device.family: the die KQ4T2F6 is of the family ORVANE, not KORVAS")
          .Design("[device.device]\nfamily = \"KORVAS\"\ndie = \"KQ4T2F6\"\npackage = \"VQ100\"\n"),
      ChainFault("TCK frequency the files do not run at", {}, "", "", 2,
                 "@/chain.toml:10: design.tck_frequency: the programming files run TCK at 4 MHz")
          .Design(kDeviceTable + "[device.design]\ntck_frequency = 20000000\n"),
      ChainFault("lock bits above the die's 12", {}, "", "", 2,
                 "@/chain.toml:11: security.lock_bits: 0xF000 sets bits above the 12 lock bits of KQ4T2F6")
          .Design(kDeviceTable + "[device.security]\npass_key_file = \"pass.key\"\nlock_bits = 0xF000\n"),
  });
}

TEST(ChainFaults, KeysAndSecrets) {
  ExpectChainFaults({
      {"key file of 31 digits", {{"pass.key", kShortKey + "\n"}}, "", "", 2,
       "@/pass.key:1: security.pass_key_file: a key is 32 hexadecimal digits"},
      ChainFault("key text as a pass key variable", {}, "", "", 2,
                 "security.pass_key_env: environment variable (a name like a key text, not shown) is not set")
          .Design(kDeviceTable + "[device.security]\npass_key_env = \"" + kPassKey + "\"\n"),
      ChainFault("key text as a key file's name", {}, "", "", 2,
                 "@/chain.toml:10: security.aes_key_file: file not found: (a path like a key text, not shown)")
          .Design(kDeviceTable + "[device.security]\naes_key_file = \"" + kAesKey + ".key\"\n"),
      ChainFault("pass key locking the device for good", {{"locking.key", "00FF00FF00FF00FF00FF00FF00FF00FF\n"}}, "", "",
                 2, "@/chain.toml:11: security.pass_key_file: a pass key of only 00 and FF bytes makes the security "
                    "setting lock the device for good")
          .Design(kDeviceTable + "[device.security]\nsecurity_setting = true\npass_key_file = \"locking.key\"\n")
          .Secret("00FF00FF00FF00FF00FF00FF00FF00FF"),
  });
}

TEST(ChainFaults, OutputOverAnInput) {
  const std::string replaces = " of this run: writing the programming files would replace it";
  ExpectChainFaults({
      {"core data file", {}, "", "-o @/core.dat", 2,
       "gadro chain: -o/--output: @/core.dat is the core data file (core.file) of device 1 (target ID 1)" + replaces},
      {"chain file", {}, "", "-o @/chain.toml", 2, "-o/--output: @/chain.toml is the chain file" + replaces},
      {"pass key file", {}, "", "-o @/pass.key", 2,
       "@/pass.key is the pass key file (security.pass_key_file) of device 1 (target ID 1)" + replaces},
      {"template", {{"chain.xml", ReadWholeFile(kBundle + "/templates/chain.xml")}}, "template = \"chain.xml\"\n",
       "-o @/chain.xml", 2, "@/chain.xml is the template of device 1 (target ID 1)" + replaces},
      {"output named in the chain file",
       {{"chain.toml", "bundle = \"" + kBundle + "\"\noutput = \"core.dat\"\n[[device]]\ntarget_id = 1\n" + kFaultDesign}},
       "", "", 2, "gadro chain: @/chain.toml:2: output: @/core.dat is the core data file (core.file) of device 1 (target ID 1)" +
           replaces},
  });
}

TEST(ChainFaults, OutputFolderAndTemplate) {
  const std::string laughs = ReadWholeFile(kSource + "/fuzz/corpus/template/entity_bomb.xml");
  const std::string entity = ReadWholeFile(kSource + "/fuzz/corpus/template/external_entity.xml");
  ExpectChainFaults({
      {"empty chain file", {{"chain.toml", ""}}, "", "", 2, "@/chain.toml:1: output: missing"},
      {"unknown chain key", {}, "colour = 1\n", "", 2, "@/chain.toml:5: colour: unknown key"},
      {"output under a regular file", {{"blocker", "a file"}}, "", "-o @/blocker/chain.stp", 2,
       "cannot create the output folder @/blocker"},
      {"output is a folder", {}, "", "-o @/out", 2, "the output @/out is a folder"},
      ChainFault("disk full", {}, "", "", 1, "@/out/chain.stp could not be written").FileSizeLimit(8 << 10),
      {"template with an external entity", {{"hostile.xml", entity}}, "template = \"hostile.xml\"\n", "", 1,
       "the algorithm template \"@/hostile.xml\" at line 6"},
      {"billion-laughs template", {{"hostile.xml", laughs}}, "template = \"hostile.xml\"\n", "", 1,
       "the algorithm template \"@/hostile.xml\" at line 15"},
  });
}

}  // namespace
