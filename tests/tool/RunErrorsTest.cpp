// What a failed run tells a build flow: every --json document of a failed run holds its errors,
// one record per message printed on standard error (file, line, key or rule, message), so that a
// flow reads the same facts as the user. One case per kind of failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InspectSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = GADRO_SOURCE_DIR;
const std::string kBundle = kSource + "/examples/devicedata";

// A job for the small design in a scratch folder, with extra text after [device] ("@" marks the
// line a fault names).
std::string SmallJob(const std::string& name, const std::string& deviceKeys, const std::string& tables) {
  const fs::path folder = inspect::Folder() / "errors" / name;
  fs::create_directories(folder);
  fs::copy_file(kSource + "/examples/designs/small/small.dat", folder / "small.dat", fs::copy_options::skip_existing);
  const fs::path job = folder / "job.toml";
  std::ofstream(job, std::ios::binary) << "bundle = \"" << kBundle << "\"\noutput = \"out/small.stp\"\n"
                                       << "[device]\nfamily = \"ORVANE\"\n" << deviceKeys
                                       << "[core]\nfile = \"small.dat\"\n" << tables;
  return job.string();
}

struct ExpectedError {
  const char* kind;
  std::string file;  // "" for null
  int line;          // 0 for null
  std::string key;   // "" when absent
  std::string rule;  // "" when absent
  std::string message;  // a part of the message
};

struct FailureCase {
  const char* name;
  std::string arguments;  // the whole command line after "gadro"
  int exitCode;
  const char* command;
  ExpectedError first;  // the first error of the document
};

TEST(RunErrors, EveryFailedDocumentNamesItsErrorsAsTheMessagesDo) {
  const std::string misspelt = SmallJob("misspelt", "die = \"KQ4T2F6\"\npackage = \"VQ100\"\n",
                                        "[design]\nnmae = \"x\"\n");
  const std::string otherPackage = SmallJob("package", "die = \"KQ4T2F6\"\npackage = \"FG256\"\n", "");
  const std::string absentCore = SmallJob("core", "die = \"KQ4T2F6\"\npackage = \"VQ100\"\n", "");
  fs::remove(fs::path(absentCore).parent_path() / "small.dat");
  const std::string readOnlyJob = SmallJob("read_only", "die = \"KQ4T2F6\"\npackage = \"VQ100\"\n", "");
  const fs::path readOnly = fs::path(readOnlyJob).parent_path() / "out" / "small.stp";
  fs::create_directories(readOnly.parent_path());
  std::ofstream(readOnly) << "an earlier run\n";
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A core data file one row short of the die's 48: the library finds it.
  const std::string shortCore = SmallJob("short", "die = \"KQ4T2F6\"\npackage = \"VQ100\"\n", "");
  {
    const std::string core = ReadWholeFile(kSource + "/examples/designs/small/small.dat");
    std::ofstream(fs::path(shortCore).parent_path() / "small.dat", std::ios::binary)
        << core.substr(0, core.rfind('\n', core.size() - 2) + 1);
  }
  const fs::path chain = inspect::Folder() / "errors" / "chain.toml";
  std::ofstream(chain) << "bundle = \"" << kBundle << "\"\noutput = \"out/chain.stp\"\n[[device]]\ntarget_idd = 1\n"
                       << "job = \"" << kSource << "/examples/designs/small/job.toml\"\n";
  // A chain whose template does not parse: the library says why.
  const fs::path brokenTemplate = inspect::Folder() / "errors" / "broken.xml";
  std::ofstream(brokenTemplate) << "<notxml";
  const fs::path brokenChain = inspect::Folder() / "errors" / "broken.toml";
  std::ofstream(brokenChain) << "bundle = \"" << kBundle << "\"\noutput = \"out/broken.stp\"\n[[device]]\ntarget_id = 1\n"
                             << "template = \"broken.xml\"\njob = \"" << kSource << "/examples/designs/small/job.toml\"\n";
  const std::string stapl = inspect::SampleStapl("small");
  const std::string unsound = inspect::Edited("unsound.stp", ReadWholeFile(stapl) + "BOGUS;\n");

  const std::vector<FailureCase> cases = {
      {"unknown option", "generate --json --optons SVF " + Quote(misspelt), 2, "generate",
       {"command line", "", 0, "", "", "unknown option '--optons' (did you mean --options?)"}},
      {"option that is none", "generate --json --options SVF,VERIFCATION " + Quote(readOnlyJob), 2, "generate",
       {"command line", "", 0, "--options", "", "\"VERIFCATION\" is no option"}},
      {"job file missing", "generate --json /nonexistent/job.toml", 2, "generate",
       {"job", "/nonexistent/job.toml", 0, "", "", "job file not found (No such file or directory)"}},
      {"misspelt job key", "generate --json " + Quote(misspelt), 2, "generate",
       {"job", misspelt, 10, "design.nmae", "", "unknown key (did you mean name?)"}},
      {"package of another die", "generate --json " + Quote(otherPackage), 2, "generate",
       {"job", otherPackage, 6, "device.package", "",
        "the die KQ4T2F6 comes in the packages VQ100, TQ144, FG144, FG484, not FG256"}},
      {"missing core data file", "generate --json " + Quote(absentCore), 2, "generate",
       {"job", absentCore, 8, "core.file", "", "(No such file or directory)"}},
      {"read-only output", "generate --json " + Quote(readOnlyJob), 2, "generate",
       {"output", "", 0, "", "", readOnly.string() + " exists and is read-only; give --force to replace it"}},
      {"the library fails", "generate --json " + Quote(shortCore), 1, "generate",
       {"library", "", 0, "", "", ""}},
      {"misspelt chain key", "chain --json " + Quote(chain.string()), 2, "chain",
       {"chain", chain.string(), 4, "target_idd", "", "unknown key (did you mean target_id?)"}},
      {"the library fails in a chain", "chain --json " + Quote(brokenChain.string()), 1, "chain",
       {"library", "", 0, "", "", "cannot parse the algorithm template \"" + brokenTemplate.string() + "\""}},
      {"file to check missing", "check --json /nonexistent.stp", 2, "check",
       {"input", "/nonexistent.stp", 0, "", "", "file not found (No such file or directory)"}},
      {"file not sound", "check --json " + Quote(unsound), 1, "check", {"check", unsound, 0, "", "", ""}},
      {"file to show missing", "info --json /nonexistent.stp", 2, "info",
       {"input", "/nonexistent.stp", 0, "", "", "file not found (No such file or directory)"}},
      {"file to show not sound", "info --json " + Quote(unsound), 1, "info", {"check", unsound, 0, "", "", ""}},
      {"no bundle", "list --json --bundle /nonexistent", 2, "list",
       {"bundle", "", 0, "", "", "/nonexistent: not a device data bundle"}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const inspect::JsonRun run = inspect::RunGadroJson(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    const json::Value& document = run.document;
    EXPECT_EQ(document["version"].AsInteger(), 1) << run.out;
    EXPECT_EQ(document["command"].text, c.command) << run.out;
    EXPECT_FALSE(document["passed"].boolean) << run.out;
    EXPECT_EQ(document["exit_status"].AsInteger(), c.exitCode) << run.out;
    const json::Value& errors = document["errors"];
    ASSERT_FALSE(errors.items.empty()) << run.out;
    const json::Value& first = errors.items.front();
    const ExpectedError& expected = c.first;
    EXPECT_EQ(first["kind"].text, expected.kind) << run.out;
    if (expected.file.empty()) {
      EXPECT_TRUE(first["file"].IsNull()) << run.out;
    } else {
      EXPECT_EQ(first["file"].text, expected.file) << run.out;
    }
    if (expected.line != 0) EXPECT_EQ(first["line"].AsInteger(), expected.line) << run.out;
    if (expected.line == 0 && expected.kind != std::string("check")) EXPECT_TRUE(first["line"].IsNull()) << run.out;
    EXPECT_EQ(first["key"].text, expected.key) << run.out;
    if (!expected.rule.empty()) EXPECT_EQ(first["rule"].text, expected.rule) << run.out;
    EXPECT_FALSE(first["message"].text.empty()) << run.out;
    EXPECT_NE(first["message"].text.find(expected.message), std::string::npos) << run.out;

    // The same facts as the text of the same run without --json: each record's parts stand in one
    // line of its messages.
    std::string plain = c.arguments;
    plain.erase(plain.find("--json "), 7);
    const CommandResult text = RunGadro(plain);
    for (const json::Value& error : errors.items) {
      const std::string& file = error["file"].text;
      std::string where = file.empty() ? "" : file + (error["line"].IsNull() ? "" : ":" + error["line"].text);
      const std::string key = error["key"].text.empty() ? "" : error["key"].text + ": ";
      const std::string located = (where.empty() ? "" : where + ": ") + key + error["message"].text;
      if (error["kind"].text == "check") {
        EXPECT_NE(text.out.find(located + " [" + error["rule"].text + "]"), std::string::npos)
            << located << "\n" << text.out;
      } else {
        EXPECT_NE(text.out.find(located), std::string::npos) << located << "\n" << text.out;
      }
    }
  }
  // Nothing replaced the read-only file.
  EXPECT_EQ(ReadWholeFile(readOnly.string()), "an earlier run\n");
}

TEST(RunErrors, ADeviceOfAChainIsNamedInItsRecord) {
  const fs::path chain = inspect::Folder() / "errors" / "device.toml";
  fs::create_directories(chain.parent_path());
  std::ofstream(chain) << "bundle = \"" << kBundle << "\"\noutput = \"out/chain.stp\"\n[[device]]\ntarget_id = 3\n"
                       << "[device.device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"VQ100\"\n"
                       << "[device.design]\nusercode = \"XYZ\"\n";
  const inspect::JsonRun run = inspect::RunGadroJson("chain --json " + Quote(chain.string()));
  EXPECT_EQ(run.exitCode, 2) << run.out;
  const json::Value& error = run.document["errors"].items.at(0);
  EXPECT_EQ(error["context"].text, "device 1 (target ID 3)");
  EXPECT_EQ(error["file"].text, chain.string());
  EXPECT_EQ(error["line"].AsInteger(), 10);
  EXPECT_EQ(error["key"].text, "design.usercode");
  EXPECT_EQ(error["message"].text, "must be up to 8 hexadecimal digits");
}

// One form of IDCODE in every document: that of `gadro list`.
TEST(RunErrors, AnIdcodeHasOneFormInEveryDocument) {
  const inspect::JsonRun info = inspect::RunGadroJson("info --json " + Quote(inspect::SampleStapl("small")));
  const inspect::JsonRun list = inspect::RunGadroJson("list --json --bundle " + Quote(kBundle));
  std::string listed;
  for (const json::Value& family : list.document["families"].items) {
    for (const json::Value& die : family["dies"].items) {
      if (die["name"].text == "KQ4T2F6") listed = die["idcode"].text;
    }
  }
  EXPECT_EQ(listed, "0F1041CF");
  EXPECT_EQ(info.document["facts"]["idcode"].text, listed);
  const inspect::JsonRun play = inspect::RunGadroJson("check --json --play VERIFY --bundle " + Quote(kBundle) + " " +
                                                      Quote(inspect::SampleStapl("small")));
  EXPECT_EQ(play.document["files"].items.at(0)["play"]["devices"].items.at(0)["idcode"].text, listed) << play.out;
  EXPECT_EQ(info.document["version"].AsInteger(), 1);
  EXPECT_TRUE(info.document["passed"].boolean);
  EXPECT_EQ(list.document["version"].AsInteger(), 1);
}

}  // namespace
