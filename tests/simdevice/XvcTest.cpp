// The simulated device over the Xilinx Virtual Cable protocol (getinfo:, settck:, shift:): the
// decoder on its own, commands arriving in any pieces, and gadro_simdevice --protocol xvc serving a
// client on loopback and writing its state.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FlashDevice.h"
#include "ScratchFolder.h"
#include "SimDevice.h"
#include "SimJtagPort.h"
#include "TapController.h"
#include "XvcDecoder.h"

using namespace simdevice;

namespace {

constexpr std::uint32_t kIdcode = 0x0F1041CF;

std::string LittleEndian(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

// A JTAG sequence as TMS and TDI levels, one per clock.
struct Clocks {
    std::vector<bool> tms;
    std::vector<bool> tdi;
    void Add(bool tmsLevel, bool tdiLevel = false)
    {
        tms.push_back(tmsLevel);
        tdi.push_back(tdiLevel);
    }
    // From any state to Shift-DR of the instruction that reset selects (IDCODE).
    static Clocks ToIdcodeShift()
    {
        Clocks clocks;
        for (const bool level : {true, true, true, true, true, false, true, false, false})
            clocks.Add(level);
        return clocks;
    }
};

// "shift:", the bit count and the two vectors, bit i in bit i % 8 of byte i / 8.
std::string ShiftCommand(const Clocks& clocks)
{
    const std::size_t bytes = (clocks.tms.size() + 7) / 8;
    std::string tms(bytes, '\0');
    std::string tdi(bytes, '\0');
    for (std::size_t i = 0; i < clocks.tms.size(); ++i) {
        if (clocks.tms[i])
            tms[i / 8] = static_cast<char>(tms[i / 8] | (1 << (i % 8)));
        if (clocks.tdi[i])
            tdi[i / 8] = static_cast<char>(tdi[i / 8] | (1 << (i % 8)));
    }
    return "shift:" + LittleEndian(static_cast<std::uint32_t>(clocks.tms.size())) + tms + tdi;
}

// Bits first to first + count - 1 of a TDO vector.
std::uint32_t BitsOf(const std::string& tdo, std::size_t first, unsigned count)
{
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t bit = first + i;
        value |= static_cast<std::uint32_t>((static_cast<unsigned char>(tdo[bit / 8]) >> (bit % 8)) & 1U) << i;
    }
    return value;
}

// Reset, to Shift-DR, then the 32 IDCODE bits and out to Exit1-DR.
Clocks IdcodeRead()
{
    Clocks clocks = Clocks::ToIdcodeShift();
    for (unsigned bit = 0; bit < 32; ++bit)
        clocks.Add(bit == 31);
    return clocks;
}

DeviceConfig Die()
{
    DeviceConfig config;
    config.idcode = kIdcode;
    return config;
}

TEST(XvcDecoder, AnswersEachCommandHoweverItsBytesArrive)
{
    const std::string shift = ShiftCommand(IdcodeRead());
    const std::string session = "getinfo:" + std::string("settck:") + LittleEndian(100) + shift;
    for (const std::size_t piece : {session.size(), std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes");
        FlashDevice device(Die());
        TapController tap(device);
        SimJtagPort port(tap);
        XvcDecoder decoder(port);
        std::string replies;
        for (std::size_t at = 0; at < session.size(); at += piece)
            ASSERT_TRUE(decoder.Feed(session.data() + at, std::min(piece, session.size() - at), replies));
        const std::string info = "xvcServer_v1.0:2048\n";
        ASSERT_EQ(replies.size(), info.size() + 4 + (41 + 7) / 8);
        EXPECT_EQ(replies.substr(0, info.size()), info);
        EXPECT_EQ(replies.substr(info.size(), 4), LittleEndian(100)) << "the period asked for is the period set";
        // TDO of each clock as the TAP drove it before the rising edge: the 9 clocks to Shift-DR
        // read nothing, then the IDCODE comes out least significant bit first.
        const std::string tdo = replies.substr(info.size() + 4);
        EXPECT_EQ(BitsOf(tdo, 0, 9), 0U);
        EXPECT_EQ(BitsOf(tdo, 9, 32), kIdcode);
        EXPECT_EQ(tap.State(), TapState::Exit1Dr);
    }
}

TEST(XvcDecoder, EndsTheSessionAtAnUnknownCommandOrAShiftLongerThanItsVectors)
{
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"getinfo:hello", "unknown XVC command \"hello\""},
        {"shift:" + LittleEndian(XvcDecoder::kMaxVectorBytes * 8 + 1), "XVC shift of 16385 bits: at most 16384 bits"},
    };
    for (const auto& c : cases) {
        FlashDevice device(Die());
        TapController tap(device);
        SimJtagPort port(tap);
        XvcDecoder decoder(port);
        std::string replies;
        EXPECT_FALSE(decoder.Feed(c.bytes.data(), c.bytes.size(), replies)) << c.error;
        EXPECT_EQ(decoder.ProtocolError().rfind(c.error, 0), 0U) << decoder.ProtocolError();
        EXPECT_FALSE(decoder.Feed("getinfo:", 8, replies)) << "nothing is served after the error";
    }
}

// A client in this process: connects, sends, and reads exactly count answer bytes.
class XvcClient {
public:
    explicit XvcClient(const std::string& port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~XvcClient() { ::close(m_fd); }
    XvcClient(const XvcClient&) = delete;
    XvcClient& operator=(const XvcClient&) = delete;

    std::string Ask(const std::string& command, std::size_t count)
    {
        if (!m_connected || ::send(m_fd, command.data(), command.size(), 0) != static_cast<ssize_t>(command.size()))
            return "";
        std::string answer(count, '\0');
        const ssize_t n = ::recv(m_fd, answer.data(), count, MSG_WAITALL);
        return n == static_cast<ssize_t>(count) ? answer : "";
    }

private:
    int m_fd;
    bool m_connected = false;
};

TEST(XvcSession, TheDeviceProgramServesXvcAndWritesItsStateWhenTheClientLeaves)
{
    const ScratchFolder folder(std::filesystem::path(GADRO_BINARY_DIR) / "tests" / "simdevice" / "xvc_session");
    SimDeviceOptions options;
    options.deviceData = std::filesystem::path(GADRO_SOURCE_DIR) / "examples" / "devicedata" / "ddf" / "KQ4T2F6.ddf";
    options.protocol = "xvc";
    options.timeoutSeconds = 30;
    std::string info;
    std::uint32_t idcode = 0;
    const SimSession session = RunOnSimDevice(GADRO_SIMDEVICE, options, folder.Folder(), [&](const std::string& port) {
        XvcClient client(port);
        info = client.Ask("getinfo:", 20);
        const Clocks read = IdcodeRead();
        idcode = BitsOf(client.Ask(ShiftCommand(read), (read.tms.size() + 7) / 8) + std::string(8, '\0'), 9, 32);
        // Instruction 80 and its 18-bit data register: the device enters programming mode.
        Clocks enter;
        for (const bool level : {true, false, true, true, false, false})  // Exit1-DR to Shift-IR
            enter.Add(level);
        for (unsigned bit = 0; bit < 8; ++bit)
            enter.Add(bit == 7, ((0x80 >> bit) & 1U) != 0);
        for (const bool level : {true, true, false, false})  // Update-IR, Select-DR, Capture-DR, Shift-DR
            enter.Add(level);
        for (unsigned bit = 0; bit < 18; ++bit)
            enter.Add(bit == 17);
        for (const bool level : {true, false})  // Update-DR, Run-Test/Idle
            enter.Add(level);
        client.Ask(ShiftCommand(enter), (enter.tms.size() + 7) / 8);
        return CommandResult{0, ""};
    });
    ASSERT_EQ(session.failure, "") << session.deviceLog;
    EXPECT_EQ(session.deviceExit, 0) << session.deviceLog;
    EXPECT_EQ(info, "xvcServer_v1.0:2048\n");
    EXPECT_EQ(idcode, kIdcode);
    EXPECT_EQ(session.state["idcode"].text, "0F1041CF");
    EXPECT_TRUE(session.state["programming_mode_entered"].boolean);
    EXPECT_TRUE(session.state["failed_checks"].items.empty());
}

}  // namespace
