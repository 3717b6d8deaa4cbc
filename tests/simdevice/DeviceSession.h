#pragma once
// What the simulated-device tests share: a scratch folder per test, the sample designs' jobs and
// generated files, the SVF files played by OpenOCD into gadro_simdevice, and the difference
// between a device state and the state derived from the design's inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ExpectedState.h"
#include "JsonReader.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "SimDevice.h"

namespace devicetest {

namespace fs = std::filesystem;

inline const fs::path kSource = GADRO_SOURCE_DIR;
inline const fs::path kBundle = kSource / "examples" / "devicedata";
inline const fs::path kOut = fs::path(GADRO_BINARY_DIR) / "tests" / "simdevice" / "out";

// One STAPL output file of a design with its two SVF files (where the die has SVF support), and the
// FROM image those files carry.
struct OutputFile {
  fs::path stapl;
  std::vector<fs::path> svf;
  std::size_t firstImage = 0;
};

class DeviceSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(GADRO_SIMDEVICE)) << "the simulated device is not built: " << GADRO_SIMDEVICE;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string folder = test;
    for (char& c : folder)
      if (c == '/') c = '_';
    m_scratch = kOut / folder;
    fs::remove_all(m_scratch);
    fs::create_directories(m_scratch);
  }
  // The device's state holds key values: nothing of it stays behind.
  void TearDown() override { fs::remove_all(m_scratch); }

  // A sample design's job; "nvm_unsecured" is the NVM design on an unsecured device (both modules
  // plain, so the files verify them), its job a copy in the scratch folder next to links to the
  // design's files.
  expected::Job Job(const std::string& design) {
    const fs::path designs = kSource / "examples" / "designs";
    if (design != "nvm_unsecured") return expected::ReadJob(designs / design / "job.toml");
    const fs::path folder = m_scratch / "designs" / design;
    fs::create_directories(folder);
    fs::create_directory_symlink(kBundle, m_scratch / "devicedata");
    fs::create_directory_symlink(designs / "keys", m_scratch / "designs" / "keys");
    for (const auto& entry : fs::directory_iterator(designs / "nvm"))
      if (entry.path().filename() != "job.toml") fs::create_symlink(entry.path(), folder / entry.path().filename());
    std::string job = ReadWholeFile(designs / "nvm" / "job.toml");
    const std::string secured = "secured_device = true";
    EXPECT_NE(job.find(secured), std::string::npos);
    job.replace(job.find(secured), secured.size(), "secured_device = false");
    std::ofstream(folder / "job.toml") << job;
    return expected::ReadJob(folder / "job.toml");
  }

  // Generates the design into the scratch folder; its output files in order.
  std::vector<OutputFile> Generate(const std::string& design, const expected::Job& job) {
    const CommandResult run = RunGadro("generate " + Quote(job.file.string()) + " -o " +
                                       Quote((m_scratch / (design + ".stp")).string()));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::size_t images = expected::FromImages(job.fromMap).size();
    const std::size_t perFile = static_cast<std::size_t>(std::max(job.pagesPerFile, 1));
    const std::size_t fileCount = std::max<std::size_t>(1, (images + perFile - 1) / perFile);
    std::vector<OutputFile> files;
    for (std::size_t f = 0; f < fileCount; ++f) {
      const std::string stapl = fileCount == 1 ? design + ".stp" : design + "_" + std::to_string(f + 1) + ".stp";
      OutputFile out;
      out.stapl = m_scratch / stapl;
      for (const char* suffix : job.securitySetting ? std::vector<const char*>{"E_K", "P_K"}
                                                    : std::vector<const char*>{"EPV", "V"})
        out.svf.push_back(m_scratch / (stapl + "_" + suffix + ".SVF"));
      out.firstImage = f * perFile;
      files.push_back(out);
    }
    return files;
  }

  // The options of a fresh device for the job: its die, and the design key where the files use it
  // without writing it.
  static SimDeviceOptions FreshDevice(const expected::Job& job) {
    SimDeviceOptions options;
    options.deviceData = job.Ddf(kBundle);
    options.family = job.family;
    if (job.NeedsStoredDmk()) options.dmkFile = job.aesKeyFile;
    return options;
  }

  SimSession Play(const expected::Job& job, const std::vector<fs::path>& svf, const std::string& session) {
    const fs::path folder = m_scratch / session;
    fs::create_directories(folder);
    std::vector<fs::path> played;
    for (const fs::path& file : svf) played.push_back(WithShortWaits(file, folder));
    return PlayOnSimDevice(GADRO_SIMDEVICE, FreshDevice(job), played, folder);
  }

  // OpenOCD cannot clock remote_bitbang at a set frequency, so it sleeps through each timed wait;
  // the simulated device has no timing, and the erase waits (25 s, 110 s on the early die) would
  // only make the run long. The copy played waits 1 ms there; every other line is unchanged.
  static fs::path WithShortWaits(const fs::path& file, const fs::path& folder) {
    std::istringstream in(ReadWholeFile(file));
    std::string copy;
    for (std::string line; std::getline(in, line);) {
      const std::string head = "RUNTEST IDLE ", tail = " SEC;";
      if (line.rfind(head, 0) == 0 && line.size() > head.size() + tail.size() &&
          line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
          std::strtod(line.c_str() + head.size(), nullptr) >= 1.0)
        line = "RUNTEST IDLE 1E-3 SEC;";
      copy += line + "\n";
    }
    const fs::path played = folder / file.filename();
    std::ofstream(played, std::ios::binary) << copy;
    return played;
  }

  fs::path m_scratch;
};

// The differences between the device's state and the expectation, by the state's field name
// (idcode, array_rows, ...), one line per difference; key values are never shown.
inline std::map<std::string, std::string> FieldDifferences(const json::Value& state, const expected::State& want) {
  std::map<std::string, std::ostringstream> d;
  auto text = [](const json::Value& v) { return v.kind == json::Value::Kind::String ? v.text : "(not a text)"; };
  if (text(state["idcode"]) != want.idcode) d["idcode"] << "idcode " << text(state["idcode"]) << ", expected " << want.idcode << "\n";
  if (!state["programming_mode_entered"].boolean) d["programming_mode_entered"] << "programming mode never entered\n";

  const json::Value& rows = state["array_rows"];
  std::ostream& r = d["array_rows"];
  if (rows.items.size() != want.rows.size()) r << rows.items.size() << " array rows, expected " << want.rows.size() << "\n";
  for (std::size_t i = 0; i < rows.items.size() && i < want.rows.size(); ++i) {
    const json::Value& row = rows.items[i];
    if (row["address"].AsInteger() != static_cast<long long>(i)) r << "array row " << i << " has address " << row["address"].text << "\n";
    if (row["encrypted"].boolean != want.rowsEncrypted) r << "array row " << i << ": encrypted " << row["encrypted"].boolean << "\n";
    if (text(row["bits"]) != want.rows[i]) r << "array row " << i << " holds other bits\n";
  }
  if (state["rlock"].IsNull()) d["rlock"] << "no RLOCK\n";
  else if (text(state["rlock"]["bits"]) != want.rlock || state["rlock"]["encrypted"].boolean != want.rowsEncrypted)
    d["rlock"] << "RLOCK holds other bits\n";

  for (int page = 0; page < 8; ++page) {
    const std::string got = text(state["from_pages"][std::to_string(page)]);
    if (got != want.fromPages[static_cast<std::size_t>(page)])
      d["from_pages"] << "FROM page " << page << " " << got << ", expected " << want.fromPages[static_cast<std::size_t>(page)] << "\n";
  }

  std::vector<const json::Value*> pages;
  for (const json::Value& p : state["nvm_pages"].items) pages.push_back(&p);
  std::sort(pages.begin(), pages.end(),
            [](const json::Value* a, const json::Value* b) { return (*a)["address"].AsInteger() < (*b)["address"].AsInteger(); });
  std::ostream& n = d["nvm_pages"];
  if (pages.size() != want.nvmPages.size()) n << pages.size() << " NVM pages, expected " << want.nvmPages.size() << "\n";
  for (std::size_t i = 0; i < pages.size() && i < want.nvmPages.size(); ++i) {
    const json::Value& got = *pages[i];
    const expected::NvmPage& w = want.nvmPages[i];
    if (got["address"].AsInteger() != w.address || got["protect"].AsInteger() != w.protect ||
        got["encrypted"].boolean != w.encrypted || text(got["data"]) != w.data)
      n << "NVM page at " << got["address"].text << " (protect " << got["protect"].text << ", encrypted "
        << got["encrypted"].boolean << "), expected the page at " << w.address << " (protect " << w.protect
        << ", encrypted " << w.encrypted << ")" << (text(got["data"]) != w.data ? " with other data" : "") << "\n";
  }

  if (text(state["urow"]) != want.urow) d["urow"] << "user row " << text(state["urow"]) << ", expected " << want.urow << "\n";
  auto key = [&](const char* name, const std::optional<std::string>& k) {
    const json::Value& v = state[name];
    if (!k) { if (!v.IsNull()) d[name] << name << " is set, expected none\n"; }
    else if (v.IsNull()) d[name] << "no " << name << "\n";
    else if (text(v) != *k) d[name] << name << " holds another key\n";
  };
  key("ukey", want.ukey);
  key("dmk", want.dmk);
  const json::Value& ulock = state["ulock"];
  if (!want.hasUlock) {
    if (!ulock.IsNull()) d["ulock"] << "ULOCK is set, expected none\n";
  } else if (ulock.IsNull()) {
    d["ulock"] << "no ULOCK\n";
  } else if (text(ulock["usercode"]) != want.usercode || text(ulock["lock_bits"]) != want.lockBits) {
    d["ulock"] << "ULOCK " << text(ulock["usercode"]) << " " << text(ulock["lock_bits"]) << ", expected " << want.usercode
               << " " << want.lockBits << "\n";
  }
  for (const json::Value& f : state["failed_checks"].items)
    d["failed_checks"] << "failed check: " << text(f["check"]) << " (" << text(f["instruction"]) << ", "
                       << text(f["detail"]) << ")\n";

  std::map<std::string, std::string> found;
  for (const auto& [field, lines] : d)
    if (!lines.str().empty()) found[field] = lines.str();
  return found;
}

inline std::string Joined(const std::map<std::string, std::string>& differences) {
  std::string all;
  for (const auto& [field, lines] : differences) all += lines;
  return all;
}

inline std::string Differences(const json::Value& state, const expected::State& want) {
  return Joined(FieldDifferences(state, want));
}

inline bool SameJson(const json::Value& a, const json::Value& b) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text || a.items.size() != b.items.size() ||
      a.members.size() != b.members.size())
    return false;
  for (std::size_t i = 0; i < a.items.size(); ++i)
    if (!SameJson(a.items[i], b.items[i])) return false;
  for (const auto& [name, value] : a.members) {
    const auto other = b.members.find(name);
    if (other == b.members.end() || !SameJson(value, other->second)) return false;
  }
  return true;
}

// The fields in which two device states differ, each with a line that says where; key values are
// never shown, and rows only by their number.
inline std::map<std::string, std::string> StateMismatches(const json::Value& a, const json::Value& b,
                                                          const std::string& aName, const std::string& bName) {
  std::map<std::string, std::string> found;
  std::map<std::string, bool> fields;
  for (const auto& member : a.members) fields[member.first] = true;
  for (const auto& member : b.members) fields[member.first] = true;
  for (const auto& [field, unused] : fields) {
    const json::Value& x = a[field];
    const json::Value& y = b[field];
    if (SameJson(x, y)) continue;
    std::ostringstream line;
    line << field << ": ";
    if (x.IsNull() != y.IsNull()) {
      line << "set by " << (x.IsNull() ? bName : aName) << " only";
    } else if (field == "ukey" || field == "dmk") {
      line << "another key";
    } else if (x.kind == json::Value::Kind::Array) {
      line << aName << " " << x.items.size() << " items, " << bName << " " << y.items.size() << "; differing items:";
      int shown = 0;
      for (std::size_t i = 0; i < std::max(x.items.size(), y.items.size()) && shown < 8; ++i) {
        if (i < x.items.size() && i < y.items.size() && SameJson(x.items[i], y.items[i])) continue;
        line << " " << i;
        ++shown;
      }
    } else if (x.kind == json::Value::Kind::Object) {
      line << "differing members:";
      for (const auto& [name, value] : x.members)
        if (!SameJson(value, y[name])) line << " " << name;
    } else {
      line << aName << " " << x.text << ", " << bName << " " << y.text;
    }
    found[field] = line.str() + "\n";
  }
  return found;
}

inline std::string SessionLogs(const SimSession& s) {
  return "\n--- player (exit code " + std::to_string(s.playerExit) + ") ---\n" + s.playerLog +
         "\n--- device (exit code " + std::to_string(s.deviceExit) + ") ---\n" + s.deviceLog;
}

}  // namespace devicetest
