// Unit tests of the simulated device: the TAP, instructions driven through the TAP directly, the
// encrypted FROM and NVM blocks (made with OpenSSL, not with the device's own code), and the
// remote_bitbang answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BitbangServer.h"
#include "FlashDevice.h"
#include "Options.h"
#include "SimJtagPort.h"
#include "StateJson.h"
#include "TapController.h"

using namespace simdevice;

namespace {

// Drives a TAP along the paths a JTAG player takes, starting and ending in Run-Test/Idle.
class JtagDriver {
public:
    explicit JtagDriver(TapController& tap) : m_tap(tap)
    {
        for (int i = 0; i < 5; ++i)
            Clock(true);
        Clock(false);
    }
    std::uint8_t Ir(std::uint8_t instruction)
    {
        Clock(true);
        Clock(true);
        Clock(false);
        Clock(false);
        std::uint8_t captured = 0;
        for (unsigned i = 0; i < 8; ++i) {
            captured = static_cast<std::uint8_t>(captured | (m_tap.Tdo() ? 1U << i : 0U));
            Clock(i == 7, ((instruction >> i) & 1U) != 0);
        }
        Clock(true);
        Clock(false);
        return captured;
    }
    Bits128 Dr(unsigned length, const Bits128& value = Bits128{})
    {
        Clock(true);
        Clock(false);
        Clock(false);
        Bits128 captured;
        for (unsigned i = 0; i < length; ++i) {
            captured.SetBit(i, m_tap.Tdo());
            Clock(i + 1 == length, value.Bit(i));
        }
        Clock(true);
        Clock(false);
        return captured;
    }
    std::uint64_t Dr(unsigned length, std::uint64_t value) { return Dr(length, Bits128::FromWord(value)).lo; }
    // One instruction and one data scan, as the SVF files write them.
    Bits128 Scan(std::uint8_t instruction, unsigned length, const Bits128& value)
    {
        Ir(instruction);
        return Dr(length, value);
    }
    std::uint64_t Scan(std::uint8_t instruction, unsigned length, std::uint64_t value)
    {
        return Scan(instruction, length, Bits128::FromWord(value)).lo;
    }
    std::uint64_t Status() { return Scan(0x84, 5, 0); }

private:
    // One TCK cycle; TDO is read between cycles, while TCK is low.
    void Clock(bool tms, bool tdi = false)
    {
        m_tap.RisingEdge(tms, tdi);
        m_tap.FallingEdge();
    }
    TapController& m_tap;
};

DeviceConfig SmallDie()
{
    DeviceConfig config;
    config.idcode = 0x0F1041CF;
    config.mapRows = 4;
    config.rowBits = 52;
    config.encRowBits = 256;
    return config;
}

const Block kKey = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};

// AES-128 CBC with a zero initial chain, by OpenSSL.
std::vector<Block> CbcEncrypt(const Block& key, const std::vector<Block>& plain)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const unsigned char iv[16] = {};
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(), iv);
    EVP_CIPHER_CTX_set_padding(context, 0);
    std::vector<Block> out(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        int length = 0;
        EVP_EncryptUpdate(context, out[i].data(), &length, plain[i].data(), 16);
    }
    EVP_CIPHER_CTX_free(context);
    return out;
}

Bits128 AsRegister(const Block& block) { return Bits128::FromBlock(block); }

class SimDeviceTest : public ::testing::Test {
protected:
    void Start(const DeviceConfig& config)
    {
        m_device = std::make_unique<FlashDevice>(config);
        m_tap = std::make_unique<TapController>(*m_device);
        m_jtag = std::make_unique<JtagDriver>(*m_tap);
    }
    void EnterProgrammingMode() { m_jtag->Scan(0x80, 18, 0); }
    const DeviceState& State() const { return m_device->State(); }
    std::vector<std::string> FailedChecks() const
    {
        std::vector<std::string> checks;
        for (const FailedCheck& failed : State().failedChecks)
            checks.push_back(failed.check + "/" + failed.instruction + "/" + failed.detail);
        return checks;
    }

    std::unique_ptr<FlashDevice> m_device;
    std::unique_ptr<TapController> m_tap;
    std::unique_ptr<JtagDriver> m_jtag;
};

}  // namespace

TEST(TapStateMachine, FollowsTheStandardGraphAndFiveTmsHighClocksReset)
{
    using S = TapState;
    struct Step {
        S from;
        bool tms;
        S to;
    };
    const Step steps[] = {
        {S::TestLogicReset, false, S::RunTestIdle}, {S::RunTestIdle, true, S::SelectDrScan},
        {S::SelectDrScan, false, S::CaptureDr},     {S::CaptureDr, false, S::ShiftDr},
        {S::ShiftDr, true, S::Exit1Dr},             {S::Exit1Dr, false, S::PauseDr},
        {S::PauseDr, true, S::Exit2Dr},             {S::Exit2Dr, false, S::ShiftDr},
        {S::Exit2Dr, true, S::UpdateDr},            {S::UpdateDr, true, S::SelectDrScan},
        {S::SelectDrScan, true, S::SelectIrScan},   {S::SelectIrScan, true, S::TestLogicReset},
        {S::CaptureIr, true, S::Exit1Ir},           {S::Exit1Ir, true, S::UpdateIr},
        {S::PauseIr, false, S::PauseIr},            {S::UpdateIr, false, S::RunTestIdle},
    };
    for (const Step& step : steps)
        EXPECT_EQ(NextTapState(step.from, step.tms), step.to) << TapStateName(step.from) << " tms " << step.tms;
    for (int start = 0; start < 16; ++start) {
        S state = static_cast<S>(start);
        for (int i = 0; i < 5; ++i)
            state = NextTapState(state, true);
        EXPECT_EQ(state, S::TestLogicReset) << TapStateName(static_cast<S>(start));
    }
}

TEST_F(SimDeviceTest, ResetSelectsIdcodeAndUnknownInstructionsAreBypass)
{
    Start(SmallDie());
    EXPECT_EQ(m_jtag->Dr(32, 0), 0x0F1041CFU);  // IDCODE straight after Test-Logic-Reset
    EXPECT_EQ(m_jtag->Ir(0xFF), 0x01);          // the IR capture value
    EXPECT_EQ(m_jtag->Dr(1, 1), 0U);
    // A bypass register delays TDI by one clock: the pattern comes back shifted by one bit.
    EXPECT_EQ(m_jtag->Scan(0x42, 8, 0xA5), 0x4AU);
    EXPECT_EQ(m_jtag->Scan(0x0F, 32, 0), 0x0F1041CFU);
    EXPECT_TRUE(State().failedChecks.empty());
}

TEST_F(SimDeviceTest, ADataRegisterIsAShiftRegisterThatAShortScanLeavesHalfCaptured)
{
    Start(SmallDie());
    EnterProgrammingMode();
    // Two row words, each in a scan six bits longer than the 26-bit register: the six bits shifted
    // first pass through to TDO after the 26 captured ones, the last 26 are the word.
    const std::uint64_t words[2] = {0x2AAAAAA, 0x0000001};
    const std::uint64_t passing = 0x2D;
    m_jtag->Ir(0x89);
    for (const std::uint64_t word : words) {
        const std::uint64_t tdo = m_jtag->Dr(32, (word << 6) | passing);
        EXPECT_EQ(tdo & 0x3FFFFFF, 0U) << "the captured register";
        EXPECT_EQ(tdo >> 26, passing) << "the bits beyond the register";
    }
    m_jtag->Ir(0x83);
    ASSERT_EQ(State().arrayRows.count(0), 1U) << ::testing::PrintToString(FailedChecks());
    EXPECT_EQ(State().arrayRows.at(0).bits.Text(), "01010101010101010101010101" "10000000000000000000000000");
    EXPECT_TRUE(State().failedChecks.empty());

    m_jtag->Scan(0x85, 20, 0x4000);
    EXPECT_EQ(FailedChecks(), std::vector<std::string>{"scan length/85/20 bits shifted into a 23-bit register"});
    EXPECT_EQ(m_jtag->Status(), 8U);
    EXPECT_EQ(State().arrayRows.count(0), 1U) << "the short erase scan must not act";
}

TEST_F(SimDeviceTest, ProgramsAndVerifiesRowsAndTheStatusReportsEachFailureOnce)
{
    Start(SmallDie());
    EXPECT_EQ(m_jtag->Scan(0x80, 18, 0), 0x30000U);
    m_jtag->Scan(0x87, 2, 2);
    const std::uint64_t words[2] = {0x2AAAAAA, 0x0000001};
    for (int row = 0; row < 2; ++row) {
        m_jtag->Ir(0x89);
        m_jtag->Dr(26, words[0]);
        m_jtag->Dr(26, words[1] + static_cast<std::uint64_t>(row));
        m_jtag->Ir(0x83);
        m_jtag->Scan(0x87, 2, 3);
    }
    ASSERT_EQ(State().arrayRows.size(), 2U);
    const std::string expected0 = "01010101010101010101010101" "10000000000000000000000000";
    EXPECT_EQ(State().arrayRows.at(0).bits.Text(), expected0);
    EXPECT_EQ(State().arrayRows.at(1).bits.Text().substr(26), "01000000000000000000000000");
    EXPECT_FALSE(State().arrayRows.at(0).encrypted);

    // Verify row 0 as the files do (two Verify0 and two Verify1 scans), then row 1 with wrong data.
    m_jtag->Scan(0x87, 2, 2);
    for (int row = 0; row < 2; ++row) {
        m_jtag->Ir(0x89);
        m_jtag->Dr(26, words[0]);
        m_jtag->Dr(26, words[1]);
        for (const std::uint8_t verify : {0x8D, 0x8E}) {
            m_jtag->Scan(verify, 2, 3);
            EXPECT_EQ(m_jtag->Status(), row == 0 ? 0U : 8U);
            EXPECT_EQ(m_jtag->Scan(verify, 2, 3), row == 0 ? 0U : 3U);
        }
        m_jtag->Scan(0x87, 2, 3);
    }
    // The last compare failed too: its failure is reported by one status read, then cleared.
    EXPECT_EQ(m_jtag->Status(), 8U);
    EXPECT_EQ(m_jtag->Status(), 0U);
    ASSERT_FALSE(State().failedChecks.empty());
    EXPECT_EQ(FailedChecks().front(), "array verify/8D/row 1");
}

TEST_F(SimDeviceTest, RowPrograms)
{
    struct Case {
        const char* name;
        bool programmingMode;
        int words;
        const char* failure;  // empty: the row is stored
    };
    const Case cases[] = {
        {"full row", true, 2, ""},
        {"short row", true, 1, "array program/83/row 0: 26 bits, a row holds 52"},
        {"outside programming mode", false, 2, "programming mode/83/operation outside programming mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(SmallDie());
        if (c.programmingMode)
            EnterProgrammingMode();
        m_jtag->Ir(0x89);
        for (int i = 0; i < c.words; ++i)
            m_jtag->Dr(26, 0x3FFFFFF);
        m_jtag->Ir(0x83);
        if (std::string(c.failure).empty()) {
            EXPECT_EQ(State().arrayRows.size(), 1U);
            EXPECT_TRUE(State().failedChecks.empty());
        } else {
            EXPECT_TRUE(State().arrayRows.empty());
            ASSERT_EQ(FailedChecks().size(), 1U);
            EXPECT_EQ(FailedChecks()[0], c.failure);
            EXPECT_EQ(m_jtag->Status(), 8U);
        }
    }
}

// The hooks the STAPL tests use to damage a device: a row whose program fails, and a stored row
// changed behind the JTAG port.
TEST_F(SimDeviceTest, AFailingRowAndADamagedRowAreReportedByTheStatus)
{
    DeviceConfig config = SmallDie();
    config.failingRow = 1;
    Start(config);
    EnterProgrammingMode();
    m_jtag->Scan(0x87, 2, 2);
    for (int row = 0; row < 3; ++row) {
        m_jtag->Ir(0x89);
        m_jtag->Dr(26, 0x1234567);
        m_jtag->Dr(26, 0x0ABCDEF);
        m_jtag->Ir(0x83);
        EXPECT_EQ(m_jtag->Status(), row == 1 ? 8U : 0U) << "row " << row;
        m_jtag->Scan(0x87, 2, 3);
    }
    EXPECT_EQ(FailedChecks(), std::vector<std::string>{"array program/83/row 1 failed to program"});
    ASSERT_EQ(State().arrayRows.size(), 2U);
    EXPECT_EQ(State().arrayRows.count(1), 0U);

    // One bit of row 2 changed in the cells: the verify of row 0 still passes, that of row 2 fails.
    m_device->MutableState().arrayRows.at(2).bits.Flip(17);
    m_jtag->Scan(0x87, 2, 2);
    for (int row = 0; row < 3; ++row) {
        if (row != 1) {
            m_jtag->Ir(0x89);
            m_jtag->Dr(26, 0x1234567);
            m_jtag->Dr(26, 0x0ABCDEF);
            for (const std::uint8_t verify : {0x8D, 0x8E}) {
                m_jtag->Scan(verify, 2, 3);
                EXPECT_EQ(m_jtag->Scan(verify, 2, 3), row == 2 ? 3U : 0U) << "row " << row;
            }
        }
        m_jtag->Scan(0x87, 2, 3);
    }
    EXPECT_EQ(FailedChecks(), (std::vector<std::string>{"array program/83/row 1 failed to program",
                                                        "array verify/8D/row 2", "array verify/8D/row 2",
                                                        "array verify/8E/row 2", "array verify/8E/row 2"}));
}

TEST_F(SimDeviceTest, EraseClearsWhatItsBitsSelectAndKeepsTheDmk)
{
    DeviceConfig config = SmallDie();
    config.dmk = kKey;
    config.ukey = kKey;
    Start(config);
    EnterProgrammingMode();
    m_jtag->Scan(0xA7, 128, Bits128{1, 2});
    for (unsigned page = 0; page < 8; ++page) {
        m_jtag->Scan(0x9F, 3, page);
        m_jtag->Scan(0x9B, 128, Bits128{page, 0});
    }
    m_jtag->Scan(0xA3, 44, 0x12345678ABC);
    ASSERT_TRUE(State().ulock);
    EXPECT_EQ(State().ulock->usercode, 0x12345678U);
    EXPECT_EQ(State().ulock->lockBits, 0xABCU);

    // user row, pages 0 and 1, keys and lock
    m_jtag->Scan(0x85, 23, 0x4000 | 0x000E | (3U << 15));
    EXPECT_FALSE(State().urow);
    EXPECT_FALSE(State().ukey);
    EXPECT_FALSE(State().ulock);
    ASSERT_TRUE(State().dmk);
    EXPECT_EQ(*State().dmk, kKey);
    EXPECT_EQ(HexDigits(State().fromPages[0], 32), std::string(32, 'F'));
    EXPECT_EQ(HexDigits(State().fromPages[1], 32), std::string(32, 'F'));
    EXPECT_EQ(State().fromPages[2], (Bits128{2, 0}));
    EXPECT_EQ(m_jtag->Status(), 0U);
}

TEST_F(SimDeviceTest, KeyChecks)
{
    DeviceConfig config = SmallDie();
    config.ukey = kKey;
    Start(config);
    // UKEY match: the first scan carries the key, the second reads the answer.
    m_jtag->Scan(0x92, 128, AsRegister(kKey));
    EXPECT_EQ(m_jtag->Dr(128).lo & 3U, 1U);
    Block wrong = kKey;
    wrong[15] ^= 1;
    m_jtag->Scan(0x92, 128, AsRegister(wrong));
    EXPECT_EQ(m_jtag->Dr(128).lo & 3U, 0U);

    // DMK: written, then verified with AES(0) made by OpenSSL; without the right key bit 127 is 0.
    EnterProgrammingMode();
    m_jtag->Scan(0x91, 128, AsRegister(kKey));
    const Block check = CbcEncrypt(kKey, {Block{}})[0];
    m_jtag->Scan(0x0A, 128, AsRegister(check));
    EXPECT_TRUE(m_jtag->Dr(128).Bit(127));
    m_jtag->Scan(0x0A, 128, AsRegister(wrong));
    EXPECT_FALSE(m_jtag->Dr(128).Bit(127));
    EXPECT_EQ(FailedChecks(), (std::vector<std::string>{"ukey match/92/pass key differs from the stored UKEY",
                                                        "dmk verify/0A/check block does not match the stored DMK"}));
}

namespace {

struct FromCase {
    const char* name;
    bool haveDmk;
    Block tag;
    int storedPage;  // -1: nothing stored
    const char* failure;
};

Block Tag(std::uint8_t last, std::uint8_t first = 0)
{
    Block tag{};
    tag[0] = first;
    tag[15] = last;
    return tag;
}

}  // namespace

TEST_F(SimDeviceTest, EncryptedFromPageNeedsTheDmkAndAValidTag)
{
    const Block page = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const FromCase cases[] = {
        {"page 5", true, Tag(5), 5, ""},
        {"page number beyond 7", true, Tag(8), -1, "from decrypt/A6/bad page tag 00000000000000000000000000000008"},
        {"tag with a non-zero leading byte", true, Tag(1, 0x80), -1,
         "from decrypt/A6/bad page tag 80000000000000000000000000000001"},
        {"no DMK", false, Tag(2), -1, "from decrypt/A6/no DMK stored"},
    };
    for (const FromCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig config = SmallDie();
        if (c.haveDmk)
            config.dmk = kKey;
        Start(config);
        EnterProgrammingMode();
        const std::vector<Block> cipher = CbcEncrypt(kKey, {page, c.tag});
        m_jtag->Scan(0xDD, 128, Bits128{});
        m_jtag->Scan(0xA5, 128, AsRegister(cipher[0]));
        m_jtag->Scan(0xA6, 128, AsRegister(cipher[1]));
        for (unsigned k = 0; k < 8; ++k) {
            const bool stored = static_cast<int>(k) == c.storedPage;
            EXPECT_EQ(HexDigits(State().fromPages[k], 32), stored ? BlockHex(page) : std::string(32, 'F')) << k;
        }
        if (std::string(c.failure).empty()) {
            EXPECT_TRUE(State().failedChecks.empty());
            // Verify: A5 then 9D compares; a 9D without A5 reads the answer, 3 when it matched.
            m_jtag->Scan(0xDD, 128, Bits128{});
            m_jtag->Scan(0xA5, 128, AsRegister(cipher[0]));
            m_jtag->Scan(0x9D, 128, AsRegister(cipher[1]));
            EXPECT_EQ(m_jtag->Scan(0x9D, 128, Bits128{}).lo & 7U, 3U);
            EXPECT_TRUE(State().failedChecks.empty());
        } else {
            EXPECT_EQ(FailedChecks(), std::vector<std::string>{c.failure});
        }
    }
}

namespace {

// The j-th plain NVM block of a page: count field (valid - 1, most significant bit first), address,
// a zero bit and 38 one bits above the eight data bytes.
Block NvmBlock(const std::uint8_t* bytes, unsigned valid, std::uint32_t address)
{
    Bits128 value;
    for (unsigned i = 0; i < 8; ++i)
        for (unsigned b = 0; b < 8; ++b)
            value.SetBit(8 * i + b, i < valid && ((bytes[i] >> b) & 1U) != 0);
    const unsigned count = (valid - 1) & 7U;
    value.SetBit(64, (count & 4U) != 0);
    value.SetBit(65, (count & 2U) != 0);
    value.SetBit(66, (count & 1U) != 0);
    for (unsigned b = 0; b < 22; ++b)
        value.SetBit(67 + b, ((address >> b) & 1U) != 0);
    for (unsigned b = 90; b < 128; ++b)
        value.SetBit(b, true);
    return value.ToBlock();
}

Block ProtectBlock(unsigned flags)
{
    Bits128 value{~std::uint64_t{0}, ~std::uint64_t{0}};
    value.lo = (value.lo & ~std::uint64_t{7}) | flags;
    return value.ToBlock();
}

}  // namespace

TEST_F(SimDeviceTest, EncryptedNvmPage)
{
    std::uint8_t data[128];
    for (unsigned i = 0; i < 128; ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::uint32_t page = 0x1002;  // module 1, address 0x200
    struct Case {
        const char* name;
        std::uint32_t wrongAddressBlock;  // 16: none
        unsigned valid;                   // valid bytes of the last block
        bool stored;
    };
    const Case cases[] = {
        {"good page", 16, 8, true},
        {"short last block", 16, 4, true},
        {"block 3 with the address of block 4", 3, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig config = SmallDie();
        config.dmk = kKey;
        Start(config);
        EnterProgrammingMode();
        std::vector<Block> plain;
        for (unsigned j = 0; j < 16; ++j) {
            const std::uint32_t address = page * 256 + 8 * (j == c.wrongAddressBlock ? j + 1 : j);
            plain.push_back(NvmBlock(data + 8 * j, j == 15 ? c.valid : 8, address));
        }
        plain.push_back(ProtectBlock(5));
        const std::vector<Block> cipher = CbcEncrypt(kKey, plain);
        m_jtag->Scan(0xDD, 128, Bits128{});
        for (unsigned j = 0; j < 16; ++j)
            m_jtag->Scan(0x0C, 128, AsRegister(cipher[j]));
        m_jtag->Scan(0x0D, 128, AsRegister(cipher[16]));
        if (!c.stored) {
            EXPECT_TRUE(State().nvmPages.empty());
            EXPECT_EQ(FailedChecks(),
                      std::vector<std::string>{"nvm encrypted block/0D/block 3 address 100220, expected 100218"});
            EXPECT_EQ(m_jtag->Status(), 8U);
            continue;
        }
        EXPECT_TRUE(State().failedChecks.empty());
        ASSERT_EQ(State().nvmPages.count(page), 1U);
        const NvmPage& stored = State().nvmPages.at(page);
        EXPECT_TRUE(stored.encrypted);
        EXPECT_EQ(stored.protect, 5U);
        for (unsigned i = 0; i < 128; ++i)
            EXPECT_EQ(stored.data[i], i >= 120 + c.valid ? 0 : data[i]) << i;
    }
}

TEST_F(SimDeviceTest, PlainNvmReadsReturnTheWordsInTheVerifyOrder)
{
    Start(SmallDie());
    EnterProgrammingMode();
    const std::uint32_t address = 0x100;
    const auto addressRegister = (std::uint64_t{2} * address + 1) << 12;
    m_jtag->Scan(0xB8, 35, addressRegister);
    for (std::uint32_t w = 0; w < 64; ++w) {
        m_jtag->Scan(0xB9, 32, 0xA0000000U + w);
        if (w % 32 == 31) {
            m_jtag->Scan(0xBA, 5, 4U * 3);
            EXPECT_EQ(m_jtag->Dr(5, 4U * 3), 0U);  // the second scan only reads
        }
    }
    ASSERT_EQ(State().nvmPages.size(), 2U);
    EXPECT_EQ(State().nvmPages.at(1).protect, 3U);
    EXPECT_EQ(State().nvmPages.at(2).data[4], 0x21);  // word 33, byte 0
    EXPECT_EQ(State().nvmPages.at(2).data[7], 0xA0);

    // One priming read, one read per word, four extra reads before the second page.
    m_jtag->Scan(0xB8, 35, addressRegister);
    m_jtag->Scan(0xB7, 35, 0);
    for (std::uint32_t w = 0; w < 64; ++w) {
        if (w == 32)
            for (int i = 0; i < 4; ++i)
                m_jtag->Scan(0xB7, 35, 0);
        EXPECT_EQ(m_jtag->Scan(0xB7, 35, 0), 0xA0000000U + w) << w;
    }
    EXPECT_TRUE(State().failedChecks.empty());

    m_jtag->Scan(0xB8, 35, addressRegister + (std::uint64_t{2} * 0x80 << 12));
    EXPECT_EQ(FailedChecks(), std::vector<std::string>{"nvm address/B8/address register 000301000"});
}

TEST(SimDeviceJtagPort, ClockAnswersTdoBeforeTheEdgeAndRepeatsSkipOnlyIdleCycles)
{
    FlashDevice device(SmallDie());
    TapController tap(device);
    SimJtagPort port(tap);
    port.ClockRepeat(true, false, 5);
    EXPECT_EQ(tap.State(), TapState::TestLogicReset);
    // Far more idle cycles than could be clocked one by one: they leave the TAP where it is.
    port.ClockRepeat(false, false, std::uint64_t{1} << 50);
    EXPECT_EQ(tap.State(), TapState::RunTestIdle);
    port.Clock(true, false);
    port.Clock(false, false);
    port.Clock(false, false);
    ASSERT_EQ(tap.State(), TapState::ShiftDr);
    std::uint32_t idcode = 0;
    for (unsigned bit = 0; bit < 32; ++bit)
        idcode |= static_cast<std::uint32_t>(port.Clock(bit == 31, false)) << bit;
    EXPECT_EQ(idcode, 0x0F1041CFU);
    EXPECT_EQ(tap.State(), TapState::Exit1Dr);

    // Shift-DR is no idle state: every repeated cycle shifts, here 40 ones through the 32-bit register.
    port.Clock(false, false);  // Pause-DR
    port.Clock(true, false);   // Exit2-DR
    port.Clock(false, false);  // Shift-DR
    port.ClockRepeat(false, true, 40);
    std::uint32_t shifted = 0;
    for (unsigned bit = 0; bit < 32; ++bit)
        shifted |= static_cast<std::uint32_t>(port.Clock(bit == 31, false)) << bit;
    EXPECT_EQ(shifted, 0xFFFFFFFFU);
    EXPECT_TRUE(device.State().failedChecks.empty());
}

// Two devices in series through one port: TDO of the first feeds TDI of the second, the port's TDO
// is the second's. A scan shifts the bits for the device nearest TDO first.
TEST(SimDeviceChain, EachDeviceTakesItsOwnBitsOfAScanAndPassesTheRest)
{
    DeviceConfig second = SmallDie();
    second.idcode = 0x0F2061CF;
    FlashDevice nearTdi(SmallDie());
    FlashDevice nearTdo(second);
    TapController tdiTap(nearTdi);
    TapController tdoTap(nearTdo);
    SimJtagPort port(std::vector<TapController*>{&tdiTap, &tdoTap});
    // One IR or DR scan from Run-Test/Idle back to it; bits[0] is shifted first. Returns TDO.
    const auto scan = [&](bool instruction, const std::vector<bool>& bits) {
        port.Clock(true, false);
        if (instruction)
            port.Clock(true, false);
        port.Clock(false, false);
        port.Clock(false, false);
        std::vector<bool> tdo;
        for (std::size_t i = 0; i < bits.size(); ++i)
            tdo.push_back(port.Clock(i + 1 == bits.size(), bits[i]));
        port.Clock(true, false);
        port.Clock(false, false);
        return tdo;
    };
    const auto bitsOf = [](std::uint64_t value, unsigned count) {
        std::vector<bool> bits;
        for (unsigned i = 0; i < count; ++i)
            bits.push_back(((value >> i) & 1U) != 0);
        return bits;
    };
    const auto concat = [](std::vector<bool> a, const std::vector<bool>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    port.ClockRepeat(true, false, 5);
    port.Clock(false, false);

    // After reset both hold IDCODE: the one nearest TDO comes out first.
    const std::vector<bool> ids = scan(false, std::vector<bool>(64, false));
    EXPECT_EQ(ids, concat(bitsOf(0x0F2061CF, 32), bitsOf(0x0F1041CF, 32)));
    // The first device enters programming mode and takes a user row of 128 bits, while the second
    // sits in BYPASS: every scan is one bit longer than the first device's register.
    const auto instruction = [&](std::uint8_t first) { scan(true, concat(bitsOf(0xFF, 8), bitsOf(first, 8))); };
    instruction(0x80);
    scan(false, std::vector<bool>(19, false));
    const Bits128 row{0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL};
    std::vector<bool> rowBits{false};  // the second device's bypass bit
    for (unsigned i = 0; i < 128; ++i)
        rowBits.push_back(row.Bit(i));
    instruction(0xA7);
    scan(false, rowBits);

    ASSERT_TRUE(nearTdi.State().urow.has_value());
    EXPECT_EQ(*nearTdi.State().urow, row);
    EXPECT_FALSE(nearTdo.State().urow.has_value());
    EXPECT_FALSE(nearTdo.State().programmingModeEntered);
    EXPECT_TRUE(nearTdi.State().failedChecks.empty());
    EXPECT_TRUE(nearTdo.State().failedChecks.empty());
}

TEST(BitbangDecoder, AnswersReadsWithTdoAndStopsAtQuit)
{
    FlashDevice device(SmallDie());
    TapController tap(device);
    BitbangDecoder decoder(tap);
    std::string replies;
    // Reset, go to Shift-DR (IDCODE): TMS 0 1 0 0 with a clock pulse each ('0'/'2' low, '4'/'6' high).
    std::string commands = "t r 6 2 6 2 6 2 6 2 6 2 0 4 2 6 0 4 0 4 ";
    commands += "0R";
    for (int i = 0; i < 7; ++i)
        commands += "40R";  // shift one bit, read the next while TCK is low, as OpenOCD does
    commands += "BbQ26R";
    std::string compact;
    for (const char c : commands)
        if (c != ' ')
            compact.push_back(c);
    EXPECT_FALSE(decoder.Feed(compact.data(), compact.size(), replies));
    EXPECT_TRUE(decoder.QuitSeen());
    // The low eight bits of 0x0F1041CF, least significant first; nothing after the quit.
    EXPECT_EQ(replies, "11110011");
    EXPECT_EQ(tap.State(), TapState::ShiftDr);
}

TEST(BitbangServer, ServesOneConnectionOverLoopbackAndTimesOutWithoutOne)
{
    FlashDevice device(SmallDie());
    TapController tap(device);
    BitbangServer server;
    std::string error;
    ASSERT_TRUE(server.Listen(error)) << error;
    ASSERT_GT(server.Port(), 0);

    BitbangServer::Outcome outcome = BitbangServer::Outcome::Error;
    std::thread serving([&] {
        std::string serveError;
        outcome = server.Serve(tap, std::chrono::steady_clock::now() + std::chrono::seconds(10), serveError);
    });
    // A failed assertion below must not leave the thread running (std::terminate).
    struct Joiner {
        std::thread& thread;
        ~Joiner()
        {
            if (thread.joinable())
                thread.join();
        }
    } joiner{serving};
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Reset, then into Shift-DR of IDCODE: once TCK falls, its bit 0 (1) is on TDO.
    const std::string commands = "26262626262604026204040R";
    ASSERT_EQ(::send(client, commands.data(), commands.size(), 0), static_cast<ssize_t>(commands.size()));
    char answer = 0;
    ASSERT_EQ(::recv(client, &answer, 1, MSG_WAITALL), 1);
    EXPECT_EQ(answer, '1');
    ASSERT_EQ(::send(client, "Q", 1, 0), 1);
    serving.join();
    ::close(client);
    EXPECT_EQ(outcome, BitbangServer::Outcome::Quit);

    BitbangServer idle;
    ASSERT_TRUE(idle.Listen(error)) << error;
    EXPECT_EQ(idle.Serve(tap, std::chrono::steady_clock::now() + std::chrono::milliseconds(20), error),
              BitbangServer::Outcome::Timeout);
}

TEST(SimDeviceFiles, KeyFilesAndDeviceData)
{
    // Inside the build tree, so that two builds testing at once never share the folder.
    const std::filesystem::path folder = std::filesystem::path(GADRO_BINARY_DIR) / "tests" / "simdevice" / "unit_files";
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    };
    Block key{};
    std::string error;
    EXPECT_TRUE(ReadKeyFile(write("good.key", "# design key\n\n2b7e151628aed2a6abf7158809cf4f3c\n"), key, error));
    EXPECT_EQ(key, kKey);
    const std::string bad = write("bad.key", "# key\n2B7E151628AED2A6ABF7158809CF4F3\n");
    EXPECT_FALSE(ReadKeyFile(bad, key, error));
    EXPECT_EQ(error, bad + ":2: a key is 32 hexadecimal digits");  // names the file, never the text
    const std::string missing = (folder / "missing.key").string();
    EXPECT_FALSE(ReadKeyFile(missing, key, error));
    EXPECT_EQ(error, missing + ": cannot read the key file");

    DeviceConfig config;
    EXPECT_TRUE(ReadDeviceData(write("die.ddf", "[PRG_TEMPLATE]\nIDCODE 1\n[DEVICE_PROG_INFO]\nIDCODE 0F1041CF\n"
                                                "NumberOfMapRows 48\nRowBits 832\n"),
                               config, error));
    EXPECT_EQ(config.idcode, 0x0F1041CFU);
    EXPECT_EQ(config.mapRows, 48U);
    EXPECT_EQ(config.rowBits, 832U);
    const std::string noIdcode = write("noid.ddf", "[DEVICE_PROG_INFO]\nRowBits 8\n");
    EXPECT_FALSE(ReadDeviceData(noIdcode, config, error));
    EXPECT_EQ(error, noIdcode + ": no IDCODE record in section [DEVICE_PROG_INFO]");

    Options options;
    EXPECT_FALSE(ParseOptions({"--device-data", "x.ddf", "--state", "s.json"}, options, error));
    EXPECT_EQ(error, "missing option --port-file");
    // The device options alone, as the STAPL player takes them; the server's own are not among them.
    Options device;
    EXPECT_TRUE(TakeDeviceOption("--device-data", "die.ddf", device));
    EXPECT_TRUE(TakeDeviceOption("--family", "KORVAS", device));
    EXPECT_TRUE(TakeDeviceOption("--dmk-file", "dmk.key", device));
    EXPECT_TRUE(TakeDeviceOption("--ukey-file", "ukey.key", device));
    EXPECT_FALSE(TakeDeviceOption("--port-file", "port", device));
    EXPECT_FALSE(TakeDeviceOption("--state", "s.json", device));
    EXPECT_EQ(device.deviceData + " " + device.family + " " + device.dmkFile + " " + device.ukeyFile,
              "die.ddf KORVAS dmk.key ukey.key");
    EXPECT_TRUE(device.portFile.empty() && device.stateFile.empty());
    std::filesystem::remove_all(folder);
}

TEST(SimDeviceState, JsonListsRowsPagesKeysAndChecksInAddressOrder)
{
    DeviceState state;
    state.idcode = 0x0F1041CF;
    state.ulockLockBits = 24;
    state.arrayRows[2] = StoredRow{true, RowBits::FromText("01")};
    state.arrayRows[0] = StoredRow{false, RowBits::FromText("1")};
    state.ulock = UserLock{0xC0DE, 0x800001};
    NvmPage page;
    page.protect = 1;
    page.data[0] = 0xAB;
    state.nvmPages[0x1001] = page;
    state.failedChecks.push_back(FailedCheck{"array verify", "8D", "row \"3\""});
    const std::string json = StateToJson(state);
    EXPECT_NE(json.find("\"array_rows\": [\n    {\"address\": 0, \"encrypted\": false, \"bits\": \"1\"},\n"
                        "    {\"address\": 2, \"encrypted\": true, \"bits\": \"01\"}\n  ]"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"address\": 1048832, \"protect\": 1, \"encrypted\": false, \"data\": \"AB00"), std::string::npos);
    EXPECT_NE(json.find("\"ulock\": {\"usercode\": \"0000C0DE\", \"lock_bits\": \"#100000000000000000000001\"}"),
              std::string::npos);
    EXPECT_NE(json.find("\"rlock\": null"), std::string::npos);
    EXPECT_NE(json.find("\"detail\": \"row \\\"3\\\"\""), std::string::npos);
}
