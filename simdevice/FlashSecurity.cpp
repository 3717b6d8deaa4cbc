// The device's security side: encrypted FROM pages, the UKEY match, the DMK check and the ULOCK.
#include "FlashDevice.h"

namespace simdevice {

// With no UKEY stored, any value matches. The answer is read back as bit 0 by the next 0x92
// capture.
void FlashDevice::MatchUkey(const Bits128& value)
{
    m_ukeyMatched = !m_state.ukey || *m_state.ukey == value.ToBlock();
    if (!m_ukeyMatched)
        RecordFailure("ukey match", 0x92, "pass key differs from the stored UKEY");
}

void FlashDevice::VerifyDmk(const Bits128& value)
{
    // The key itself is never scanned in: the value must equal an all-zero block encrypted with
    // the stored DMK.
    m_dmkVerified = m_state.dmk && AesEncryptBlock(*m_state.dmk, Block{}) == value.ToBlock();
    if (!m_dmkVerified)
        RecordFailure("dmk verify", 0x0A, m_state.dmk ? "check block does not match the stored DMK" : "no DMK stored");
}

void FlashDevice::WriteUlock(const Bits128& value)
{
    const unsigned lockBits = m_state.ulockLockBits;
    // The lock bits are lowest and the usercode follows: with 12 lock bits it fills bits 12..43,
    // with 24 bits 24..55.
    m_state.ulock = UserLock{static_cast<std::uint32_t>(value.Field(lockBits, 32)),
                             static_cast<std::uint32_t>(value.Field(0, lockBits))};
    ++m_stores;
}

void FlashDevice::DecryptFromPage(std::uint8_t instruction, const Bits128& second, bool program)
{
    const Block first = *m_firstFromBlock;
    // Used up at once, so a further 0x9D scan only reads the result and doesn't compare again.
    m_firstFromBlock.reset();
    if (program)
        m_encVerifyMatched = false;
    if (!m_state.dmk) {
        m_encVerifyMatched = false;
        RecordFailure(program ? "from decrypt" : "from verify", instruction, "no DMK stored");
        return;
    }
    // The data block must be decrypted before the tag, since each block is chained to the cipher
    // block before it.
    const Block data = m_chain.Decrypt(*m_state.dmk, first);
    const Block tag = m_chain.Decrypt(*m_state.dmk, second.ToBlock());
    unsigned page = 0;
    // The page number comes from the tag, not from the 0x9F address.
    if (!FromTagPage(tag, page)) {
        m_encVerifyMatched = false;
        RecordFailure(program ? "from decrypt" : "from verify", instruction, "bad page tag " + BlockHex(tag));
        return;
    }
    if (program) {
        // Checked after decryption, so a refused write still moves the chain on past both blocks.
        if (RequireProgrammingMode(instruction)) {
            m_state.fromPages[page] = Bits128::FromBlock(data);
            ++m_stores;
        }
        return;
    }
    m_encVerifyMatched = m_state.fromPages[page] == Bits128::FromBlock(data);
    if (!m_encVerifyMatched)
        RecordFailure("from verify", instruction, "page " + std::to_string(page));
}

}  // namespace simdevice
