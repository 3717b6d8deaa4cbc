// Cable faults, each a CableError whose message says what happened and to which server: a cable
// string of no known form, a port nothing listens on, a server that closes the connection in the
// middle of a play, and one that takes everything and never answers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Cable.h"
#include "CablePort.h"
#include "FakeServer.h"
#include "TapDriver.h"

namespace {

using namespace std::chrono_literals;

// The message of the CableError that action throws; empty when it throws none.
template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const cable::CableError& error) {
    return error.what();
  }
  return "";
}

// Each kind of cable, with what its fake server says when a client connects.
const struct Kind {
  const char* name;
  const char* greeting;  // the answer to the XVC client's getinfo:
} kKinds[] = {
    {"remote_bitbang", ""},
    {"xvc", "xvcServer_v1.0:2048\n"},
};

// A play's worth of scans: many data scans, some read back.
void PlayScans(cable::Cable& cable, int scans) {
  cable::CablePort port(cable);
  stapl::TapDriver tap(port);
  std::vector<std::uint64_t> tdi(64, 0x5A5A5A5A5A5A5A5AULL), tdo(64);
  for (int i = 0; i < scans; ++i) tap.Shift(false, tdi.data(), 4096, i % 16 == 15 ? tdo.data() : nullptr, stapl::TapState::Idle);
  cable.Flush();
}

TEST(CableString, FormsThatAreNoCableAreRefusedWithWhatIsExpected) {
  const struct {
    const char* cableString;
    const char* message;
  } kCases[] = {
      {"", "unknown kind \"\" (expected xvc:HOST:PORT or remote_bitbang:HOST:PORT)"},
      {"jlink:127.0.0.1:2542", "cable \"jlink:127.0.0.1:2542\": unknown kind \"jlink\""},
      {"remote_bitbang", "unknown kind \"remote_bitbang\""},
      {"remote_bitbang:127.0.0.1", "cable \"remote_bitbang:127.0.0.1\": no HOST:PORT"},
      {"remote_bitbang::4444", "no HOST:PORT"},
      {"remote_bitbang:localhost:0", "port \"0\" is not a number from 1 to 65535"},
      {"remote_bitbang:localhost:65536", "port \"65536\" is not a number from 1 to 65535"},
      {"remote_bitbang:localhost:44x", "port \"44x\" is not a number"},
      {"remote_bitbang:localhost:-1", "port \"-1\" is not a number"},
      {"remote_bitbang:[::1:4444", "no HOST:PORT"},
      {"xvc:127.0.0.1", "cable \"xvc:127.0.0.1\": no HOST:PORT"},
      {"XVC:127.0.0.1:2542", "unknown kind \"XVC\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cableString);
    const std::string message = ErrorOf([&] { cable::OpenCable(c.cableString, 1000ms); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(CableFault, XvcServerOfAnotherVersionOrVectorLengthIsRefused) {
  const struct {
    const char* greeting;
    const char* message;
  } kCases[] = {
      {"xvcServer_v1.1:2048\n", "getinfo: answered \"xvcServer_v1.1:2048\\n\" (expected \"xvcServer_v1.0:LENGTH\\n\""},
      {"xvcServer_v1.0:1\n", "getinfo: answered \"xvcServer_v1.0:1\\n\""},
      {"xvcServer_v1.0:\n", "getinfo: answered \"xvcServer_v1.0:\\n\""},
      {"xvcServer_v1.0:20x\n", "getinfo: answered \"xvcServer_v1.0:20x\\n\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.greeting);
    FakeServer server(FakeServer::Behaviour::NeverAnswer, 0, c.greeting);
    const std::string message = ErrorOf([&] { cable::OpenCable("xvc:127.0.0.1:" + std::to_string(server.Port()), 2000ms); });
    EXPECT_NE(message.find("XVC server 127.0.0.1:" + std::to_string(server.Port()) + ": " + c.message), std::string::npos)
        << message;
  }
}

TEST(CableFault, ConnectionRefusedNamesTheServer) {
  const int port = RefusingPort();
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const std::string message = ErrorOf([&] { cable::OpenCable(std::string(kind.name) + ":" + address, 2000ms); });
    EXPECT_NE(message.find("cannot connect to"), std::string::npos) << message;
    EXPECT_NE(message.find(address + ": Connection refused"), std::string::npos) << message;
  }
}

TEST(CableFault, ServerThatClosesMidPlayEndsThePlay) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    FakeServer server(FakeServer::Behaviour::CloseAfterBytes, 5000, kind.greeting);
    std::unique_ptr<cable::Cable> cable =
        cable::OpenCable(std::string(kind.name) + ":127.0.0.1:" + std::to_string(server.Port()), 5000ms);
    const std::string message = ErrorOf([&] { PlayScans(*cable, 200); });
    EXPECT_NE(message.find(":" + std::to_string(server.Port()) + ": the server closed the connection"), std::string::npos)
        << message;
  }
}

TEST(CableFault, ReadThatTimesOutSaysHowLongItWaited) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    FakeServer server(FakeServer::Behaviour::NeverAnswer, 0, kind.greeting);
    std::unique_ptr<cable::Cable> cable =
        cable::OpenCable(std::string(kind.name) + ":127.0.0.1:" + std::to_string(server.Port()), 300ms);
    const auto start = std::chrono::steady_clock::now();
    const std::string message = ErrorOf([&] { PlayScans(*cable, 16); });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(message.find(":" + std::to_string(server.Port()) + ": no answer within 300 ms"), std::string::npos) << message;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 5s);
  }
}

}  // namespace
