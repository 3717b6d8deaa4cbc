// The device's NVM: plain page programming and reads, encrypted page blocks.
#include "FlashDevice.h"

namespace simdevice {

// Begins a new page transfer. Buffered words and the read position are dropped even when the
// address is refused, and a refusal also clears the page, so that later programming fails and
// reads give 0 instead of using the old page.
void FlashDevice::SetNvmAddress(const Bits128& value)
{
    const auto address = static_cast<std::uint32_t>(value.Field(13, 22));
    m_nvmWords.clear();
    m_readWordIndex = 0;
    m_readPageLoad = 0;
    m_readRegister = 0;
    // Bits 0..11 must be 0, bit 12 must be 1, and the 22-bit address above them must start a
    // 256-step page: 0x300 is page 3, 0x310 is refused.
    if (!value.Bit(12) || value.Field(0, 12) != 0 || address % 256 != 0) {
        m_nvmPage.reset();
        RecordFailure("nvm address", 0xB8, "address register " + HexDigits(value, 9));
        return;
    }
    m_nvmPage = address >> 8;
}

void FlashDevice::AppendNvmWord(const Bits128& value)
{
    // A word beyond the 32nd is logged and dropped, so the first 32 stay intact and the page can
    // still be programmed.
    if (m_nvmWords.size() >= kNvmPageWords)
        RecordFailure("nvm data", 0xB9, "more than 32 words for one page");
    else
        m_nvmWords.push_back(static_cast<std::uint32_t>(value.Field(0, 32)));
}

// Takes exactly 32 buffered words. Every way out empties the buffer, so a refused page never mixes
// with the next one, but only success moves the address on.
void FlashDevice::ProgramNvmPage(const Bits128& value)
{
    if (!m_nvmPage) {
        RecordFailure("nvm program", 0xBA, "no page address set");
        m_nvmWords.clear();
        return;
    }
    if (m_nvmWords.size() != kNvmPageWords) {
        RecordFailure("nvm program", 0xBA,
                      "page " + std::to_string(*m_nvmPage) + ": " + std::to_string(m_nvmWords.size()) + " words buffered");
        m_nvmWords.clear();
        return;
    }
    NvmPage page;
    page.protect = static_cast<unsigned>(value.Field(2, 3));
    page.encrypted = false;
    // The lowest byte of a word goes first: 0x44332211 as word 0 becomes bytes 0x11, 0x22, 0x33,
    // 0x44.
    for (unsigned w = 0; w < kNvmPageWords; ++w)
        for (unsigned b = 0; b < 4; ++b)
            page.data[4 * w + b] = static_cast<std::uint8_t>(m_nvmWords[w] >> (8 * b));
    m_state.nvmPages[*m_nvmPage] = page;
    ++m_stores;
    m_nvmWords.clear();
    // Consecutive pages can therefore be programmed without setting the address again.
    ++*m_nvmPage;
}

void FlashDevice::ReadNvmWord()
{
    // Each read fetches the next word for the following scan; crossing into the next page costs
    // that many reads while the page loads (they return 0).
    if (m_readPageLoad > 0) {
        --m_readPageLoad;
        m_readRegister = 0;
        return;
    }
    // No page selected reads as 0, unlike a selected page that was never programmed, which reads
    // as all ones.
    if (!m_nvmPage) {
        m_readRegister = 0;
        return;
    }
    // The index runs on across pages: from page 3, index 35 is word 3 of page 4.
    const std::uint32_t pageNumber = *m_nvmPage + m_readWordIndex / kNvmPageWords;
    const unsigned word = m_readWordIndex % kNvmPageWords;
    const auto page = m_state.nvmPages.find(pageNumber);
    if (page == m_state.nvmPages.end()) {
        m_readRegister = 0xFFFFFFFFU;  // erased
    } else {
        m_readRegister = 0;
        for (unsigned b = 0; b < 4; ++b)
            m_readRegister |= static_cast<std::uint32_t>(page->second.data[4 * word + b]) << (8 * b);
    }
    // Not advanced while a page loads, so no word is lost: after word 31 four reads give 0 and the
    // fifth fetches word 0 of the next page.
    ++m_readWordIndex;
    if (m_readWordIndex % kNvmPageWords == 0)
        m_readPageLoad = kNvmPageLoadReads;
}

// Problems are kept until the page is programmed, and only the first is remembered. A block is
// queued even when it is bad or no DMK is stored, which keeps the block count and the numbers in
// messages right.
void FlashDevice::AppendNvmBlock(const Bits128& value)
{
    if (!m_state.dmk) {
        if (m_nvmBlockProblem.empty())
            m_nvmBlockProblem = "no DMK stored";
        m_nvmBlocks.push_back(NvmDataBlock{});
        return;
    }
    const Block plain = m_chain.Decrypt(*m_state.dmk, value.ToBlock());
    NvmDataBlock block;
    std::string problem;
    // The decode stands first in the condition so that block is filled even when an earlier
    // problem is already held.
    if (!DecodeNvmDataBlock(plain, block, problem) && m_nvmBlockProblem.empty())
        m_nvmBlockProblem = "block " + std::to_string(m_nvmBlocks.size()) + ": " + problem;
    m_nvmBlocks.push_back(block);
}

void FlashDevice::ProgramEncryptedNvmPage(const Bits128& value)
{
    // Swapping out the blocks and the problem leaves both members empty for the next page,
    // whatever the outcome here.
    std::vector<NvmDataBlock> blocks;
    blocks.swap(m_nvmBlocks);
    std::string problem;
    m_nvmBlockProblem.swap(problem);
    unsigned protect = 0;
    if (problem.empty() && !m_state.dmk)
        problem = "no DMK stored";
    if (problem.empty()) {
        std::string protectProblem;
        // The protection block continues the same chain as the data blocks, so it decrypts
        // correctly only after them.
        if (!DecodeNvmProtectBlock(m_chain.Decrypt(*m_state.dmk, value.ToBlock()), protect, protectProblem))
            problem = protectProblem;
    }
    if (problem.empty() && blocks.size() != kNvmBlocksPerPage)
        problem = std::to_string(blocks.size()) + " data blocks, a page takes 16";
    std::uint32_t base = 0;
    if (problem.empty()) {
        // The count check above guarantees that blocks[0] exists.
        base = blocks[0].address;
        if (base % 256 != 0)
            problem = "first block address " + HexDigits(base, 6) + " not at a page start";
        // Blocks must follow each other in steps of 8: with base 0x200, block 3 must carry 0x218.
        // The loop ends at the first wrong one.
        for (unsigned j = 0; problem.empty() && j < kNvmBlocksPerPage; ++j)
            if (blocks[j].address != base + 8 * j)
                problem = "block " + std::to_string(j) + " address " + HexDigits(blocks[j].address, 6) +
                          ", expected " + HexDigits(base + 8 * j, 6);
    }
    if (!problem.empty()) {
        RecordFailure("nvm encrypted block", 0x0D, problem);
        return;
    }
    NvmPage page;
    page.protect = protect;
    page.encrypted = true;
    for (unsigned j = 0; j < kNvmBlocksPerPage; ++j)
        for (unsigned i = 0; i < 8; ++i)
            page.data[8 * j + i] = blocks[j].bytes[i];
    // The page comes from the decrypted addresses, not from the one set by 0xB8: base 0x200 is
    // page 2.
    m_state.nvmPages[base >> 8] = page;
    ++m_stores;
}

}  // namespace simdevice
