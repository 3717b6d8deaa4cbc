/*
 * Executes the instruction set of the simulated device on a memory image and logs each broken rule
 * instead of stopping. UpdateIr runs the instructions that need no data, UpdateDr acts on a
 * scanned value, and CaptureDr supplies what the next scan reads, mostly results left by earlier
 * updates. Row data gather in one buffer over many scans until a program or verify instruction
 * uses them at the current row address. Most writes need programming mode, which 0x80 enters and
 * 0x81 leaves.
 */
#include "FlashDevice.h"

#include <algorithm>
#include <utility>

namespace simdevice {

namespace {

// The erased value of a FROM page, and what reading the user row gives while none is stored.
const Bits128 kAllOnes{~std::uint64_t{0}, ~std::uint64_t{0}};

std::string InstructionText(std::uint8_t instruction) { return HexDigits(instruction, 2); }

}  // namespace

// The start state is copied first because the settings after it override parts of it: the IDCODE
// and lock width in every case, the keys only when the configuration gives them.
FlashDevice::FlashDevice(const DeviceConfig& config)
    : m_rowBits(config.rowBits), m_encRowBits(config.encRowBits), m_mapRows(config.mapRows),
      m_failingRow(config.failingRow)
{
    if (config.startState) {
        m_state = *config.startState;
    } else {
        m_state.fromPages.fill(kAllOnes);
    }
    m_state.idcode = config.idcode;
    m_state.ulockLockBits = config.ulockLockBits;
    if (config.dmk)
        m_state.dmk = config.dmk;
    if (config.ukey)
        m_state.ukey = config.ukey;
}

// The log entry stays for good, while the pending flag lasts only until the next 0x84 capture
// turns it into status bit 3.
void FlashDevice::RecordFailure(const std::string& check, std::uint8_t instruction, const std::string& detail)
{
    m_state.failedChecks.push_back(FailedCheck{check, InstructionText(instruction), detail});
    m_failurePending = true;
}

// UpdateDr measures each scan against this length, so a new instruction with a data register needs
// an entry here or it counts as a 1-bit bypass. 0xA3 depends on the device: 12 lock bits make 44
// bits, 24 make 56.
unsigned FlashDevice::RegisterLength(std::uint8_t instruction) const
{
    switch (instruction) {
    case 0x0F: return 32;
    case 0x80: return 18;
    case 0x84: return 5;
    case 0x85: return 23;
    case 0x87: return 2;
    case 0x89: return 26;
    case 0x8D:
    case 0x8E: return 2;
    case 0x9F: return 3;
    case 0xA3: return 32 + m_state.ulockLockBits;
    case 0xB7:
    case 0xB8: return 35;
    case 0xB9: return 32;
    case 0xBA: return 5;
    case 0xDF:
    case 0xDD:
    case 0x9B:
    case 0x9C:
    case 0xA5:
    case 0xA6:
    case 0x9D:
    case 0xA7:
    case 0xA8:
    case 0x8B:
    case 0x92:
    case 0x91:
    case 0x0A:
    case 0x0C:
    case 0x0D: return 128;
    default: return 1;  // BYPASS, and the instructions that act without a data register
    }
}

// Only 0x84 changes state here; the other cases can be captured repeatedly with the same result.
Bits128 FlashDevice::CaptureDr(std::uint8_t instruction)
{
    switch (instruction) {
    case 0x0F: return Bits128::FromWord(m_state.idcode);
    case 0x80: return Bits128::FromWord(0x30000);
    case 0x84: {
        // A failure is reported once, by the next status read.
        const std::uint64_t status = m_failurePending ? 0x08 : 0x00;
        m_failurePending = false;
        return Bits128::FromWord(status);
    }
    case 0x8D:
    case 0x8E: return Bits128::FromWord(m_verifyResult);
    // The sense is the reverse of 0x8D and 0x8E: here 3 means a match and 0 none, there 0 means
    // equal and 3 a difference.
    case 0x9C: return Bits128::FromWord(m_fromVerifyMatched ? 3 : 0);
    case 0x9D: return Bits128::FromWord(m_encVerifyMatched ? 3 : 0);
    case 0xA8: return m_state.urow ? *m_state.urow : kAllOnes;
    case 0x92: return Bits128::FromWord(m_ukeyMatched ? 1 : 0);
    case 0x0A: {
        Bits128 result;
        result.SetBit(127, m_dmkVerified);
        return result;
    }
    case 0xB7: return Bits128::FromWord(m_readRegister);
    default: return Bits128{};
    }
}

// Restarting the update count makes the next UpdateDr the first one for this instruction, even
// when the same instruction is loaded again. That is how an erase or a key check can be run twice.
void FlashDevice::UpdateIr(std::uint8_t instruction)
{
    m_updatesSinceSelect = 0;
    switch (instruction) {
    case 0x81: m_inProgrammingMode = false; break;
    case 0x83: ProgramRow(instruction, false); break;
    case 0x8C: ProgramRow(instruction, true); break;
    default: break;
    }
}

// Called as the guard before a memory changes; a refusal is already logged, so callers just skip
// the operation.
bool FlashDevice::RequireProgrammingMode(std::uint8_t instruction)
{
    if (m_inProgrammingMode)
        return true;
    RecordFailure("programming mode", instruction, "operation outside programming mode");
    return false;
}

void FlashDevice::UpdateDr(std::uint8_t instruction, const Bits128& value, unsigned shiftedBits)
{
    const unsigned length = RegisterLength(instruction);
    // Counted for every instruction, before any check, so a short scan uses up the first update
    // too. A short scan is logged but still acted on below.
    const bool first = m_updatesSinceSelect++ == 0;
    // The register is a shift register: in a chain every device sees the whole scan, the bits
    // beyond its length have passed through to TDO and the last bits shifted in are the value. A
    // scan too short to fill the register leaves captured bits in it. IDCODE and BYPASS act on no
    // update, so a player's path through Update-DR without a scan is harmless there.
    if (length > 1 && instruction != 0x0F && shiftedBits < length)
        RecordFailure("scan length", instruction,
                      std::to_string(shiftedBits) + " bits shifted into a " + std::to_string(length) + "-bit register");

    switch (instruction) {
    case 0x80:
        m_inProgrammingMode = true;
        m_state.programmingModeEntered = true;
        break;
    case 0x85:
        // Further scans under the same instruction must not erase again, so only the first one
        // counts.
        if (first && RequireProgrammingMode(instruction))
            Erase(value);
        break;
    // Rows can't be addressed directly: code 2 goes to row 0 and each code 3 moves on by one, so
    // row 5 takes one 2 and five 3s. The upper limit is checked only when a row is programmed.
    case 0x87: {
        const auto code = value.Field(0, 2);
        if (code == 2)
            m_rowAddress = 0;
        else if (code == 3)
            ++m_rowAddress;
        else
            RecordFailure("array address", instruction, "unknown address operation " + std::to_string(code));
        break;
    }
    case 0x89: AppendRowBits(value, 26, false); break;
    case 0xDF: AppendRowBits(value, 128, true); break;
    case 0x8D:
    case 0x8E: VerifyRow(instruction); break;
    // Starts a new encrypted stream. Without the restart its first block would be combined with
    // the last cipher block of the stream before, and leftover blocks would count towards the next
    // page.
    case 0xDD:
        m_chain.Restart();
        m_firstFromBlock.reset();
        m_nvmBlocks.clear();
        m_nvmBlockProblem.clear();
        break;
    case 0x9F: m_fromAddress = static_cast<unsigned>(value.Field(0, 3)); break;
    case 0x9B:
        if (RequireProgrammingMode(instruction)) {
            m_state.fromPages[m_fromAddress] = value;
            ++m_stores;
        }
        break;
    case 0x9C:
        m_fromVerifyMatched = m_state.fromPages[m_fromAddress] == value;
        if (!m_fromVerifyMatched)
            RecordFailure("from verify", instruction, "page " + std::to_string(m_fromAddress));
        break;
    // Held as cipher text; it is decrypted together with its second block when 0xA6 or 0x9D
    // arrives.
    case 0xA5: m_firstFromBlock = value.ToBlock(); break;
    case 0xA6: DecryptFromPage(instruction, value, true); break;
    case 0x9D:
        // Without a first block this scan only reads the result of the last compare.
        if (m_firstFromBlock)
            DecryptFromPage(instruction, value, false);
        break;
    case 0xA7:
        if (RequireProgrammingMode(instruction)) {
            m_state.urow = value;
            ++m_stores;
        }
        break;
    case 0x8B:
        if (RequireProgrammingMode(instruction)) {
            m_state.ukey = value.ToBlock();
            ++m_stores;
        }
        break;
    case 0x92:
        // Only the scan right after the instruction is a key; the next one reads the answer.
        if (first)
            MatchUkey(value);
        break;
    case 0x91:
        if (RequireProgrammingMode(instruction)) {
            m_state.dmk = value.ToBlock();
            ++m_stores;
        }
        break;
    case 0x0A:
        if (first)
            VerifyDmk(value);
        break;
    case 0xA3:
        if (RequireProgrammingMode(instruction))
            WriteUlock(value);
        break;
    case 0xB8: SetNvmAddress(value); break;
    case 0xB9: AppendNvmWord(value); break;
    case 0xBA:
        if (first && RequireProgrammingMode(instruction))
            ProgramNvmPage(value);
        break;
    case 0xB7: ReadNvmWord(); break;
    case 0x0C: AppendNvmBlock(value); break;
    case 0x0D:
        if (RequireProgrammingMode(instruction))
            ProgramEncryptedNvmPage(value);
        break;
    default: break;
    }
}

// The first piece decides whether the row counts as encrypted. A later piece of the other kind is
// logged, yet its bits are still appended, so the row keeps its first marking. New data also
// restart the count of 0x8E compares.
void FlashDevice::AppendRowBits(const Bits128& value, unsigned count, bool encrypted)
{
    if (m_rowBuffer.bits.empty()) {
        m_rowBuffer.encrypted = encrypted;
        // A row's length as the device data give it, within reason: the data decide, not this.
        m_rowBuffer.bits.reserve(std::min(encrypted ? m_encRowBits : m_rowBits, 1U << 16));
    } else if (m_rowBuffer.encrypted != encrypted)
        RecordFailure("array data", encrypted ? 0xDF : 0x89, "plain and encrypted data mixed in one row");
    m_verify1Compares = 0;
    m_rowBuffer.bits.Append(value, count);
}

// Stores the buffered bits as the lock row or as the row at the current address. The buffer is
// emptied before the first check, so a refused row can't leak bits into the next one. The address
// is not advanced; that takes a separate 0x87 scan.
void FlashDevice::ProgramRow(std::uint8_t instruction, bool asRlock)
{
    StoredRow row = std::move(m_rowBuffer);
    m_rowBuffer = StoredRow{};
    m_verify1Compares = 0;
    if (!RequireProgrammingMode(instruction))
        return;
    const unsigned expected = row.encrypted ? m_encRowBits : m_rowBits;
    const std::string what = asRlock ? std::string("rlock") : "row " + std::to_string(m_rowAddress);
    if (expected != 0 && row.bits.size() != expected) {
        RecordFailure(asRlock ? "rlock program" : "array program", instruction,
                      what + ": " + std::to_string(row.bits.size()) + " bits, a row holds " + std::to_string(expected));
        return;
    }
    // The lock row has no address, so the range, erase and failing-row checks below don't apply,
    // and a new one replaces the old.
    if (asRlock) {
        m_state.rlock = std::move(row);
        ++m_stores;
        return;
    }
    // With 100 rows the valid addresses are 0..99; a row count of 0 turns the check off.
    if (m_mapRows != 0 && m_rowAddress >= m_mapRows) {
        RecordFailure("array program", instruction, what + " beyond the last row");
        return;
    }
    // A row is written once per erase; only an erase with bit 0 set empties this map.
    if (m_state.arrayRows.count(m_rowAddress) != 0) {
        RecordFailure("array program", instruction, what + " programmed without an erase");
        return;
    }
    // An unset failing row compares unequal to every address, so nothing fails by default.
    if (m_failingRow == m_rowAddress) {
        RecordFailure("array program", instruction, what + " failed to program");
        return;
    }
    m_state.arrayRows[m_rowAddress] = std::move(row);
    ++m_stores;
}

// Compares the buffer with the stored row as scanned, without decrypting: both the bits and the
// encrypted marking must agree, and a row that was never programmed is a mismatch. The result
// waits in m_verifyResult for the next 0x8D or 0x8E capture.
void FlashDevice::VerifyRow(std::uint8_t instruction)
{
    const auto stored = m_state.arrayRows.find(m_rowAddress);
    const bool equal = stored != m_state.arrayRows.end() && stored->second.bits == m_rowBuffer.bits &&
                       stored->second.encrypted == m_rowBuffer.encrypted;
    m_verifyResult = equal ? 0 : 3;
    if (!equal)
        RecordFailure("array verify", instruction, "row " + std::to_string(m_rowAddress));
    // The row data stay for the second verify; the second Verify1 compare ends the row.
    if (instruction == 0x8E && ++m_verify1Compares == 2) {
        m_rowBuffer.bits.clear();  // its memory serves the next row
        m_rowBuffer.encrypted = false;
        m_verify1Compares = 0;
    }
}

// Each bit of the mask acts independently, so one scan can clear several memories. The caller has
// already checked programming mode. NVM pages are not affected by any bit.
void FlashDevice::Erase(const Bits128& value)
{
    if (value.Bit(0)) {
        m_state.arrayRows.clear();
        m_state.rlock.reset();
    }
    // The DMK survives: the program decrypts its FROM data with it before writing the keys again.
    if (value.Bit(1) || value.Bit(2) || value.Bit(3)) {
        // Any one of bits 1..3 clears both the UKEY and the user lock.
        m_state.ukey.reset();
        m_state.ulock.reset();
    }
    if (value.Bit(14))
        m_state.urow.reset();
    // Bits 15..22 select pages 0..7, so bit 17 erases page 2.
    for (unsigned page = 0; page < 8; ++page)
        if (value.Bit(15 + page))
            m_state.fromPages[page] = kAllOnes;
}

}  // namespace simdevice
