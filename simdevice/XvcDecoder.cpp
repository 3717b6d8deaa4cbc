#include "XvcDecoder.h"

#include <algorithm>
#include <cstring>

namespace simdevice {

namespace {

constexpr char kGetInfo[] = "getinfo:";
constexpr char kSetTck[] = "settck:";
constexpr char kShift[] = "shift:";
constexpr std::size_t kCountBytes = 4;  // the little-endian 32-bit period or bit count after a command

std::uint32_t LittleEndian(const char* bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The first bytes of an unknown command, for its message.
std::string Shown(const char* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 16); ++i)
        text += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? bytes[i] : '.';
    return text;
}

}  // namespace

bool XvcDecoder::Feed(const char* bytes, std::size_t count, std::string& replies)
{
    if (!m_error.empty())
        return false;
    m_pending.append(bytes, count);
    while (TakeCommand(replies)) {
    }
    m_pending.erase(0, m_consumed);
    m_consumed = 0;
    return m_error.empty();
}

bool XvcDecoder::TakeCommand(std::string& replies)
{
    const char* at = m_pending.data() + m_consumed;
    const std::size_t available = m_pending.size() - m_consumed;
    if (available == 0)
        return false;
    // True when the bytes so far are this command, or the start of it.
    const auto couldBe = [&](const char* command) {
        const std::size_t length = std::strlen(command);
        return std::memcmp(at, command, std::min(available, length)) == 0;
    };
    if (couldBe(kGetInfo)) {
        if (available < sizeof kGetInfo - 1)
            return false;
        replies += "xvcServer_v1.0:" + std::to_string(kMaxVectorBytes) + "\n";
        m_consumed += sizeof kGetInfo - 1;
        return true;
    }
    if (couldBe(kSetTck)) {
        const std::size_t length = sizeof kSetTck - 1 + kCountBytes;
        if (available < length)
            return false;
        // The simulated device keeps up with any TCK: the period asked for is the period set.
        replies.append(at + sizeof kSetTck - 1, kCountBytes);
        m_consumed += length;
        return true;
    }
    if (couldBe(kShift)) {
        const std::size_t header = sizeof kShift - 1 + kCountBytes;
        if (available < header)
            return false;
        const std::uint32_t bits = LittleEndian(at + sizeof kShift - 1);
        const std::size_t vectorBytes = (static_cast<std::size_t>(bits) + 7) / 8;
        if (vectorBytes > kMaxVectorBytes) {
            m_error = "XVC shift of " + std::to_string(bits) + " bits: at most " + std::to_string(kMaxVectorBytes * 8) +
                      " bits per shift (getinfo:)";
            return false;
        }
        if (available < header + 2 * vectorBytes)
            return false;
        const auto* tms = reinterpret_cast<const unsigned char*>(at + header);
        const auto* tdi = tms + vectorBytes;
        // Bit i of a vector is bit i % 8 of byte i / 8; TDO is what the TAP drove before each rising
        // edge. The port takes the whole shift at once, in words of 64 bits.
        const std::size_t words = (vectorBytes + 7) / 8;
        m_tms.assign(words, 0);
        m_tdi.assign(words, 0);
        m_tdo.assign(words, 0);
        for (std::size_t k = 0; k < vectorBytes; ++k) {
            m_tms[k / 8] |= static_cast<std::uint64_t>(tms[k]) << (8 * (k % 8));
            m_tdi[k / 8] |= static_cast<std::uint64_t>(tdi[k]) << (8 * (k % 8));
        }
        m_port.Shift(bits, m_tms.data(), m_tdi.data(), m_tdo.data());
        const std::size_t start = replies.size();
        replies.resize(start + vectorBytes);
        for (std::size_t k = 0; k < vectorBytes; ++k) {
            // Bits past the last clock of a partial byte are 0.
            const std::uint64_t bitsHere = std::min<std::uint64_t>(8, bits - 8 * k);
            const auto mask = static_cast<unsigned>((1U << bitsHere) - 1);
            replies[start + k] = static_cast<char>((m_tdo[k / 8] >> (8 * (k % 8))) & mask);
        }
        m_consumed += header + 2 * vectorBytes;
        return true;
    }
    m_error = "unknown XVC command \"" + Shown(at, available) + "\" (getinfo:, settck: and shift: are served)";
    return false;
}

}  // namespace simdevice
