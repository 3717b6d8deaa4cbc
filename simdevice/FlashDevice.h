// The simulated flash FPGA behind the TAP: its instruction set, memories and security state.
#pragma once

#include "Bits128.h"
#include "Cipher.h"
#include "RowBits.h"
#include "TapController.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace simdevice {

struct FailedCheck {
    std::string check;
    std::string instruction;  // two hexadecimal digits
    std::string detail;
};

struct StoredRow {
    bool encrypted = false;
    RowBits bits;
};

struct NvmPage {
    unsigned protect = 0;
    bool encrypted = false;
    std::array<std::uint8_t, 128> data{};
};

struct UserLock {
    std::uint32_t usercode = 0;
    std::uint32_t lockBits = 0;
};

// Everything the state file reports.
struct DeviceState {
    std::uint32_t idcode = 0;
    unsigned ulockLockBits = 12;
    bool programmingModeEntered = false;
    std::map<unsigned, StoredRow> arrayRows;
    std::optional<StoredRow> rlock;
    std::array<Bits128, 8> fromPages{};
    std::map<std::uint32_t, NvmPage> nvmPages;  // by page number (address >> 8)
    std::optional<Bits128> urow;
    std::optional<Block> ukey;
    std::optional<Block> dmk;
    std::optional<UserLock> ulock;
    std::vector<FailedCheck> failedChecks;
};

struct DeviceConfig {
    std::uint32_t idcode = 0;
    unsigned ulockLockBits = 12;  // 24 for the KORVAS family
    // Geometry from the device data; 0 leaves the corresponding check out.
    unsigned mapRows = 0;
    unsigned rowBits = 0;
    unsigned encRowBits = 0;
    std::optional<Block> dmk;
    std::optional<Block> ukey;
    // A device whose program of this array row fails: the row stays erased and the status reports
    // the failure, as a worn cell would.
    std::optional<unsigned> failingRow;
    // Memories held from an earlier session (a state file read back); absent: a fresh device.
    // Its IDCODE and user lock width are those above, which the loader checks it against.
    std::optional<DeviceState> startState;
};

class FlashDevice : public JtagDevice {
public:
    static constexpr unsigned kNvmPageWords = 32;
    static constexpr unsigned kNvmPageLoadReads = 4;
    static constexpr unsigned kNvmBlocksPerPage = 16;

    explicit FlashDevice(const DeviceConfig& config);

    unsigned RegisterLength(std::uint8_t instruction) const override;
    Bits128 CaptureDr(std::uint8_t instruction) override;
    void UpdateDr(std::uint8_t instruction, const Bits128& value, unsigned shiftedBits) override;
    void UpdateIr(std::uint8_t instruction) override;
    void TestLogicReset() override {}

    const DeviceState& State() const { return m_state; }
    // For tests that damage a programmed device (a stored bit, byte or page changed behind the
    // JTAG port) to see that a verify catches it.
    DeviceState& MutableState() { return m_state; }
    // Checks found outside the JTAG session (for example the session timing out).
    void RecordFailure(const std::string& check, std::uint8_t instruction, const std::string& detail);
    // How many times a memory (a row, the lock row, a FROM or NVM page, the user row, a key, the
    // user lock) has been programmed; erases do not count.
    std::uint64_t StoreCount() const { return m_stores; }

private:
    bool RequireProgrammingMode(std::uint8_t instruction);
    void AppendRowBits(const Bits128& value, unsigned count, bool encrypted);
    void ProgramRow(std::uint8_t instruction, bool asRlock);
    void VerifyRow(std::uint8_t instruction);
    void Erase(const Bits128& value);
    // FlashSecurity.cpp
    void MatchUkey(const Bits128& value);
    void VerifyDmk(const Bits128& value);
    void WriteUlock(const Bits128& value);
    void DecryptFromPage(std::uint8_t instruction, const Bits128& second, bool program);
    // FlashNvm.cpp
    void SetNvmAddress(const Bits128& value);
    void AppendNvmWord(const Bits128& value);
    void ProgramNvmPage(const Bits128& value);
    void ReadNvmWord();
    void AppendNvmBlock(const Bits128& value);
    void ProgramEncryptedNvmPage(const Bits128& value);

    DeviceState m_state;
    unsigned m_rowBits;
    unsigned m_encRowBits;
    unsigned m_mapRows;
    std::optional<unsigned> m_failingRow;
    std::uint64_t m_stores = 0;

    bool m_inProgrammingMode = false;
    bool m_failurePending = false;
    unsigned m_updatesSinceSelect = 0;

    // Array rows
    unsigned m_rowAddress = 0;
    StoredRow m_rowBuffer;
    unsigned m_verify1Compares = 0;
    unsigned m_verifyResult = 0;

    // FROM
    unsigned m_fromAddress = 0;
    bool m_fromVerifyMatched = false;
    bool m_encVerifyMatched = false;
    std::optional<Block> m_firstFromBlock;  // A5 data waiting for its second block
    DecryptChain m_chain;

    // Keys
    bool m_ukeyMatched = false;
    bool m_dmkVerified = false;

    // NVM
    std::optional<std::uint32_t> m_nvmPage;
    std::vector<std::uint32_t> m_nvmWords;
    std::uint32_t m_readWordIndex = 0;
    unsigned m_readPageLoad = 0;
    std::uint32_t m_readRegister = 0;
    std::vector<NvmDataBlock> m_nvmBlocks;
    std::string m_nvmBlockProblem;
};

}  // namespace simdevice
