// A device that starts from a saved state (--state-in): the state file of one play, read back by
// gadro_staplplay, by gadro-simdevice and by the device in process, gives a device that VERIFY
// passes on as it passes on the device that was programmed; a wrong row in it fails VERIFY; a file
// that cannot be the device's state is refused, naming the file and the member, never a key.
#ifdef GADRO_STAPLPLAY
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ReadWholeFile.h"
#include "StaplSession.h"

namespace {

using namespace devicetest;

const std::string kPassKey = "5A3C96E1F00D4B27C3A1E8D2B7F06A19";  // examples/designs/keys/pass.key
const std::string kAesKey = "2B7E151628AED2A6ABF7158809CF4F3C";   // examples/designs/keys/aes.key

class StateIn : public DeviceSession {
 protected:
  static CommandResult Play(const std::string& arguments) {
    return RunCommand(std::string(GADRO_STAPLPLAY) + " " + arguments);
  }
  static std::string Device(const SimDeviceOptions& device) {
    std::string text = " --device-data " + Quote(device.deviceData.string());
    if (!device.family.empty()) text += " --family " + device.family;
    if (!device.dmkFile.empty()) text += " --dmk-file " + Quote(device.dmkFile.string());
    if (!device.stateIn.empty()) text += " --state-in " + Quote(device.stateIn.string());
    return text;
  }
  static std::string Action(const fs::path& stapl, const std::string& action) {
    return "--stapl " + Quote(stapl.string()) + " --action " + action + " --skip-waits";
  }
  static json::Value ReadState(const fs::path& file) {
    json::Value state;
    const std::string text = ReadWholeFile(file);
    json::Reader reader(text);
    EXPECT_TRUE(reader.Parse(state)) << file << ": " << reader.error();
    return state;
  }
};

TEST_F(StateIn, VerifyPassesOnADeviceStartedFromTheStateItsProgramLeft) {
  for (const std::string design : {"small", "secured"}) {
    SCOPED_TRACE(design);
    const expected::Job job = Job(design);
    const OutputFile out = Generate(design, job).at(0);
    const SimDeviceOptions fresh = FreshDevice(job);
    const fs::path programmed = m_scratch / (design + ".programmed.json");
    CommandResult run = Play(Action(out.stapl, "PROGRAM") + Device(fresh) + " --state " + Quote(programmed.string()));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const json::Value want = ReadState(programmed);
    ASSERT_FALSE(want["array_rows"].items.empty());

    // Without the state there is nothing to verify.
    run = Play(Action(out.stapl, "VERIFY") + Device(fresh));
    EXPECT_EQ(run.exitCode, exitcode::kVerify) << run.out;

    SimDeviceOptions started = fresh;
    started.dmkFile.clear();  // the state holds the design key where the device needs one
    started.stateIn = programmed;
    const fs::path verified = m_scratch / (design + ".verified.json");
    run = Play(Action(out.stapl, "VERIFY") + Device(started) + " --state " + Quote(verified.string()));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.find(kPassKey), std::string::npos);
    EXPECT_EQ(run.out.find(kAesKey), std::string::npos);
    EXPECT_EQ(Joined(StateMismatches(ReadState(verified), want, "after VERIFY", "after PROGRAM")), "");

    // The state read back is the state written, member for member.
    EXPECT_TRUE(SameJson(InProcessDevice(DeviceConfigOf(started)).State(), want));

    // One file may be both: read when the device starts, written when the action ends.
    fs::copy_file(programmed, verified, fs::copy_options::overwrite_existing);
    started.stateIn = verified;
    run = Play(Action(out.stapl, "VERIFY") + Device(started) + " --state " + Quote(verified.string()));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Joined(StateMismatches(ReadState(verified), want, "after VERIFY", "after PROGRAM")), "");

    // gadro-simdevice starts from the state as well: OpenOCD's play of the verify SVF file passes.
    const fs::path verifySvf = out.svf.at(1);
    ASSERT_NE(verifySvf.string().find("_V.SVF"), std::string::npos) << verifySvf;
    const fs::path folder = m_scratch / (design + "_openocd");
    fs::create_directories(folder);
    started.stateIn = programmed;
    const SimSession s = PlayOnSimDevice(GADRO_SIMDEVICE, started, {WithShortWaits(verifySvf, folder)}, folder);
    ASSERT_EQ(s.failure, "") << SessionLogs(s);
    EXPECT_EQ(s.playerExit, 0) << SessionLogs(s);
    EXPECT_EQ(s.deviceExit, 0) << SessionLogs(s);
    EXPECT_EQ(Joined(StateMismatches(s.state, want, "after the verify SVF", "after PROGRAM")), "");
  }
}

TEST_F(StateIn, AWrongRowInTheSavedStateFailsVerify) {
  const expected::Job job = Job("small");
  const OutputFile out = Generate("small", job).at(0);
  const fs::path programmed = m_scratch / "programmed.json";
  ASSERT_EQ(Play(Action(out.stapl, "PROGRAM") + Device(FreshDevice(job)) + " --state " + Quote(programmed.string())).exitCode, 0);
  std::string text = ReadWholeFile(programmed);
  const std::size_t bits = text.find("\"bits\": \"");
  ASSERT_NE(bits, std::string::npos);
  char& first = text[bits + 9];
  first = first == '1' ? '0' : '1';
  const fs::path damaged = m_scratch / "damaged.json";
  std::ofstream(damaged) << text;
  SimDeviceOptions started = FreshDevice(job);
  started.stateIn = damaged;
  const CommandResult run = Play(Action(out.stapl, "VERIFY") + Device(started));
  EXPECT_EQ(run.exitCode, exitcode::kVerify) << run.out;
}

// Each file is refused before the program plays: by gadro_staplplay as a usage error (122), by
// gadro-simdevice with exit status 2, the message naming the file and what is wrong with it.
TEST_F(StateIn, AStateThatCannotBeTheDevicesIsRefusedWithoutShowingAKey) {
  const expected::Job job = Job("secured");
  const OutputFile out = Generate("secured", job).at(0);
  const fs::path programmed = m_scratch / "programmed.json";
  ASSERT_EQ(Play(Action(out.stapl, "PROGRAM") + Device(FreshDevice(job)) + " --state " + Quote(programmed.string())).exitCode, 0);
  const std::string good = ReadWholeFile(programmed);
  ASSERT_NE(good.find(kAesKey), std::string::npos) << "the state holds the design key";
  ASSERT_NE(good.find("\"ulock\": {"), std::string::npos) << "the state holds a user lock";

  const auto edited = [&](const std::string& name, const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    const fs::path file = m_scratch / name;
    std::ofstream(file) << text;
    return file;
  };
  const fs::path fifo = m_scratch / "a fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path small = kBundle / "ddf" / "KQ4T2F6.ddf";
  const fs::path korvas = kBundle / "ddf" / "KV6T4F7.ddf";
  const struct {
    fs::path file;
    std::string device;  // the device options before --state-in
    std::string message;
  } cases[] = {
      {fifo, " --device-data " + Quote(small.string()), "the state file is not a regular file"},
      {m_scratch, " --device-data " + Quote(small.string()), "the state file is not a regular file"},
      {"/dev/zero", " --device-data " + Quote(small.string()), "the state file is not a regular file"},
      {m_scratch / "none.json", " --device-data " + Quote(small.string()), "cannot read the state file"},
      {edited("cut.json", "\n}\n", "\n"), " --device-data " + Quote(small.string()), "the state file is not JSON"},
      {edited("no_dmk.json", "\"dmk\": ", "\"design_key\": "), " --device-data " + Quote(small.string()),
       "member \"dmk\" is missing"},
      {edited("bad_dmk.json", kAesKey, kAesKey.substr(0, 31) + "Z"), " --device-data " + Quote(small.string()),
       "member \"dmk\" is not 32 hexadecimal digits"},
      {edited("bad_row.json", "\"bits\": \"", "\"bits\": \"2"), " --device-data " + Quote(small.string()),
       "array_rows item 1: member \"bits\" is not a text of 0 and 1"},
      {programmed, " --device-data " + Quote(korvas.string()) + " --family KORVAS",
       "the state is of a device with IDCODE 0F1041CF, the device data " + korvas.string() + " give IDCODE 0F2061CF"},
      {programmed, " --device-data " + Quote(small.string()) + " --family KORVAS",
       "the state's user lock has 12 lock bits, a device of the family KORVAS has 24"},
      {programmed,
       " --device-data " + Quote(small.string()) + " --dmk-file " + Quote(job.aesKeyFile.string()),
       "holds an AES key (DMK) already"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string() + ": " + c.message);
    const std::string arguments = c.device + " --state-in " + Quote(c.file.string());
    const CommandResult play = RunCommand("timeout 60 " + std::string(GADRO_STAPLPLAY) + " " +
                                          Action(out.stapl, "VERIFY") + arguments);
    EXPECT_EQ(play.exitCode, 122) << play.out;
    EXPECT_NE(play.out.find(c.message), std::string::npos) << play.out;
    EXPECT_NE(play.out.find(c.file.string()), std::string::npos) << play.out;
    const CommandResult device = RunCommand("timeout 60 " + std::string(GADRO_SIMDEVICE) + arguments + " --port-file " +
                                            Quote((m_scratch / "port").string()) + " --state " +
                                            Quote((m_scratch / "written.json").string()));
    EXPECT_EQ(device.exitCode, 2) << device.out;
    EXPECT_NE(device.out.find(c.message), std::string::npos) << device.out;
    for (const std::string& key : {kPassKey, kAesKey, kAesKey.substr(0, 31)}) {
      EXPECT_EQ(play.out.find(key), std::string::npos) << "a key shown";
      EXPECT_EQ(device.out.find(key), std::string::npos) << "a key shown";
    }
  }
}

}  // namespace
#endif  // GADRO_STAPLPLAY
