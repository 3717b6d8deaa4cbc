#include "XvcDecoder.h"

#include <algorithm>
#include <cstring>

namespace simdevice {

namespace {

constexpr char kGetInfo[] = "getinfo:";
constexpr char kSetTck[] = "settck:";
constexpr char kShift[] = "shift:";
constexpr std::size_t kCountBytes = 4;  // the little-endian 32-bit period or bit count after a command
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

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

// Bit i of the bytes is bit i % 64 of word i / 64, bits past the bytes 0.
void ToWords(const char* bytes, std::size_t count, std::vector<std::uint64_t>& words)
{
    words.resize((count + 7) / 8);
    if (words.empty())
        return;
    words.back() = 0;
    if (kLittleEndian) {
        std::memcpy(words.data(), bytes, count);
        return;
    }
    std::fill(words.begin(), words.end(), 0);
    for (std::size_t k = 0; k < count; ++k)
        words[k / 8] |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[k])) << (8 * (k % 8));
}

}  // namespace

bool XvcDecoder::Feed(const char* bytes, std::size_t count, std::string& replies)
{
    if (!m_error.empty())
        return false;
    // A command begun in an earlier read takes only the bytes it still lacks.
    while (!m_pending.empty()) {
        if (TakeCommand(m_pending.data(), m_pending.size(), replies) > 0) {
            m_pending.clear();
            break;
        }
        if (!m_error.empty())
            return false;
        if (count == 0)
            return true;
        const std::size_t add = std::min(count, m_need - m_pending.size());
        m_pending.append(bytes, add);
        bytes += add;
        count -= add;
    }
    while (count > 0) {
        const std::size_t used = TakeCommand(bytes, count, replies);
        if (used == 0) {
            if (!m_error.empty())
                return false;
            m_pending.assign(bytes, count);
            break;
        }
        bytes += used;
        count -= used;
    }
    return true;
}

std::size_t XvcDecoder::TakeCommand(const char* at, std::size_t available, std::string& replies)
{
    // Until the header is whole, one more byte at a time; then the whole command.
    m_need = available + 1;
    // True when the bytes so far are this command, or the start of it.
    const auto couldBe = [&](const char* command) {
        const std::size_t length = std::strlen(command);
        return std::memcmp(at, command, std::min(available, length)) == 0;
    };
    if (couldBe(kGetInfo)) {
        if (available < sizeof kGetInfo - 1)
            return 0;
        replies += "xvcServer_v1.0:" + std::to_string(kMaxVectorBytes) + "\n";
        return sizeof kGetInfo - 1;
    }
    if (couldBe(kSetTck)) {
        const std::size_t length = sizeof kSetTck - 1 + kCountBytes;
        if (available < length)
            return 0;
        // The simulated device keeps up with any TCK: the period asked for is the period set.
        replies.append(at + sizeof kSetTck - 1, kCountBytes);
        return length;
    }
    if (couldBe(kShift)) {
        const std::size_t header = sizeof kShift - 1 + kCountBytes;
        if (available < header)
            return 0;
        const std::uint32_t bits = LittleEndian(at + sizeof kShift - 1);
        const std::size_t vectorBytes = (static_cast<std::size_t>(bits) + 7) / 8;
        if (vectorBytes > kMaxVectorBytes) {
            m_error = "XVC shift of " + std::to_string(bits) + " bits: at most " + std::to_string(kMaxVectorBytes * 8) +
                      " bits per shift (getinfo:)";
            return 0;
        }
        m_need = header + 2 * vectorBytes;
        if (available < m_need)
            return 0;
        PlayShift(bits, at + header, replies);
        return m_need;
    }
    m_error = "unknown XVC command \"" + Shown(at, available) + "\" (getinfo:, settck: and shift: are served)";
    return 0;
}

void XvcDecoder::PlayShift(std::uint32_t bits, const char* vectors, std::string& replies)
{
    // Bit i of a vector is bit i % 8 of byte i / 8; TDO is what the TAP drove before each rising
    // edge. The port takes the whole shift at once, in words of 64 bits.
    const std::size_t vectorBytes = (static_cast<std::size_t>(bits) + 7) / 8;
    ToWords(vectors, vectorBytes, m_tms);
    ToWords(vectors + vectorBytes, vectorBytes, m_tdi);
    m_tdo.assign(m_tms.size(), 0);
    m_port.Shift(bits, m_tms.data(), m_tdi.data(), m_tdo.data());
    const std::size_t start = replies.size();
    replies.resize(start + vectorBytes);
    char* out = replies.data() + start;
    if (kLittleEndian) {
        std::memcpy(out, m_tdo.data(), vectorBytes);
    } else {
        for (std::size_t k = 0; k < vectorBytes; ++k)
            out[k] = static_cast<char>(m_tdo[k / 8] >> (8 * (k % 8)));
    }
    // Bits past the last clock of a partial byte are 0.
    if (bits % 8 != 0)
        out[vectorBytes - 1] = static_cast<char>(static_cast<unsigned char>(out[vectorBytes - 1]) & ((1U << (bits % 8)) - 1));
}

}  // namespace simdevice
