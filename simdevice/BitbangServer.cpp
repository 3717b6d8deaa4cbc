#include "BitbangServer.h"

#include "ClockBits.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace simdevice {

namespace {

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    return left.count() > 1000 ? 1000 : static_cast<int>(left.count());
}

// Waits until fd is readable; false when the deadline passed first.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const int wait = MillisecondsUntil(deadline);
        if (wait == 0)
            return false;
        pollfd request{fd, POLLIN, 0};
        const int ready = ::poll(&request, 1, wait);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true;  // let the following call report the error
    }
}

bool SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The four TMS levels (bits 0 to 3) and TDI levels (bits 4 to 7) of eight write bytes that are four
// whole clocks after TCK at level tck: with TCK low, each clock's high write then its low one; with
// TCK high, the low write then the high one. False when the bytes are anything else.
bool TakeFourClocks(const char* bytes, bool tck, std::uint64_t& levels)
{
    if (!kLittleEndian)
        return false;
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    constexpr std::uint64_t kWriteMask = 0xF8F8F8F8F8F8F8F8, kWrites = 0x3030303030303030;
    constexpr std::uint64_t kEvenBytes = 0x0001000100010001;
    if ((word & kWriteMask) != kWrites)
        return false;
    // TCK of each byte in bit 0 of the byte: the clocks' rising writes are the even bytes after
    // TCK low, the odd ones after TCK high.
    const std::uint64_t tckBits = (word >> 2) & 0x0101010101010101;
    if (tckBits != (tck ? kEvenBytes << 8 : kEvenBytes))
        return false;
    const unsigned rising = tck ? 8 : 0;
    // Bits 0, 16, 32 and 48 gathered into bits 45 to 48 by one multiplication (no two products
    // meet there, nor carry into them).
    constexpr std::uint64_t kGather = (std::uint64_t{1} << 45) | (std::uint64_t{1} << 30) | (std::uint64_t{1} << 15) | 1;
    const std::uint64_t tms = (((word >> (rising + 1)) & kEvenBytes) * kGather >> 45) & 0xF;
    const std::uint64_t tdi = (((word >> rising) & kEvenBytes) * kGather >> 45) & 0xF;
    levels = tms | (tdi << 4);
    return true;
}

}  // namespace

bool BitbangDecoder::Feed(const char* bytes, std::size_t count, std::string& replies)
{
    // A rising edge of TCK follows a write with TCK low, so the bytes hold at most one clock more
    // than half their count.
    const std::size_t words = (count / 2 + 1) / 64 + 1;
    if (m_tms.size() < words) {
        m_tms.resize(words);
        m_tdi.resize(words);
    }
    bool tck = m_tck;
    std::uint64_t clocks = 0;
    // The levels of the clocks since the last whole word, which goes out as it fills.
    std::uint64_t tmsWord = 0, tdiWord = 0;
    const auto take = [&](std::uint64_t tmsBits, std::uint64_t tdiBits, unsigned added) {
        const unsigned at = static_cast<unsigned>(clocks % 64);
        tmsWord |= tmsBits << at;
        tdiWord |= tdiBits << at;
        if (at + added >= 64) {
            m_tms[clocks / 64] = tmsWord;
            m_tdi[clocks / 64] = tdiWord;
            tmsWord = tmsBits >> (64 - at);
            tdiWord = tdiBits >> (64 - at);
        }
        clocks += added;
    };
    const auto play = [&] {
        if (clocks % 64 != 0) {
            m_tms[clocks / 64] = tmsWord;
            m_tdi[clocks / 64] = tdiWord;
        }
        m_tck = tck;
        m_clocks = clocks;
        PlayClocks(replies);
        clocks = 0;
        tmsWord = tdiWord = 0;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (count - i >= 8) {
            // Most of a stream is whole clocks, a write with TCK low and one with it high: eight
            // such bytes are four clocks, taken at once.
            std::uint64_t both = 0;
            if (TakeFourClocks(bytes + i, tck, both)) {
                take(both & 0xF, both >> 4, 4);
                m_holdingTdo = false;
                i += 7;
                continue;
            }
        }
        const unsigned write = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) - '0';
        if (write < 8) {
            // Only a rising edge of TCK clocks the TAPs; a falling one ends the hold of TDO.
            const bool high = (write & 4) != 0;
            if (high && !tck)
                take((write >> 1) & 1, write & 1, 1);
            else if (!high && tck)
                m_holdingTdo = false;
            tck = high;
            continue;
        }
        switch (bytes[i]) {
        case 'R':
            // TCK high: TDO as it was before the last rising edge; low: as it is before the next.
            if (clocks == 0) {
                replies.push_back((m_holdingTdo ? m_heldTdo : m_chain.Tdo()) ? '1' : '0');
            } else {
                m_reads.push_back(Read{replies.size(), tck ? clocks - 1 : clocks});
                replies.push_back('0');
            }
            break;
        case 't':
        case 'u':
            // TRST asserted; 'r' and 's' (SRST only) do not touch the TAP.
            play();
            m_chain.Reset();
            m_holdingTdo = false;
            break;
        case 'c':
        case 'd':
            // SWDIO read requests expect an answer even though this device has no SWD port.
            replies.push_back('0');
            break;
        case 'Q':
            play();
            m_quit = true;
            return false;
        default:
            // SRST, blink, SWD drive/write and sleep commands, line ends: nothing to do.
            break;
        }
    }
    play();
    return true;
}

void BitbangDecoder::PlayClocks(std::string& replies)
{
    const std::uint64_t clocks = m_clocks;
    if (clocks == 0)
        return;
    const std::size_t words = static_cast<std::size_t>((clocks + 63) / 64);
    std::uint64_t* tdo = nullptr;
    if (!m_reads.empty()) {
        if (m_tdo.size() < words)
            m_tdo.resize(words);
        tdo = m_tdo.data();
    }
    // With TCK still high the last clock's falling edge is yet to come: TDO before it is held.
    const std::uint64_t whole = m_tck ? clocks - 1 : clocks;
    m_chain.Shift(whole, m_tms.data(), m_tdi.data(), tdo);
    if (m_tck) {
        m_heldTdo = m_chain.Clock(ClockBit(m_tms.data(), whole), ClockBit(m_tdi.data(), whole));
        m_holdingTdo = true;
        if (tdo != nullptr)
            SetClockBit(tdo, whole, m_heldTdo);
    }
    for (const Read& read : m_reads) {
        const bool level = read.clock < clocks ? ClockBit(m_tdo.data(), read.clock) : m_chain.Tdo();
        replies[read.reply] = level ? '1' : '0';
    }
    m_reads.clear();
    m_clocks = 0;
}

BitbangServer::~BitbangServer()
{
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

bool BitbangServer::Listen(std::string& error)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listenFd, 1) != 0) {
        error = std::string("bind/listen: ") + std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof address;
    if (::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = std::string("getsockname: ") + std::strerror(errno);
        return false;
    }
    m_port = ntohs(address.sin_port);
    return true;
}

BitbangServer::Outcome BitbangServer::Serve(TapController& tap, std::chrono::steady_clock::time_point deadline,
                                            std::string& error)
{
    BitbangDecoder decoder(tap);
    return Serve(decoder, deadline, error);
}

BitbangServer::Outcome BitbangServer::Serve(StreamDecoder& decoder, std::chrono::steady_clock::time_point deadline,
                                            std::string& error)
{
    if (!WaitReadable(m_listenFd, deadline))
        return Outcome::Timeout;
    const int fd = ::accept(m_listenFd, nullptr, nullptr);
    if (fd < 0) {
        error = std::string("accept: ") + std::strerror(errno);
        return Outcome::Error;
    }
    FdCloser closer(fd);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const timeval readWait{0, 100 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &readWait, sizeof readWait);

    // Large reads: a 25 s wait at 4 MHz arrives as 2x10^8 command bytes.
    std::vector<char> buffer(1 << 20);
    std::string replies;
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline)
            return Outcome::Timeout;
        // One call per read: the receive timeout bounds the wait, so that the deadline is seen.
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n == 0)
            return Outcome::Closed;
        if (n < 0) {
            if (errno == ECONNRESET)
                return Outcome::Closed;
            error = std::string("recv: ") + std::strerror(errno);
            return Outcome::Error;
        }
        replies.clear();
        const bool more = decoder.Feed(buffer.data(), static_cast<std::size_t>(n), replies);
        // Answers go out before the next wait: the player may be blocked on them.
        if (!replies.empty() && !SendAll(fd, replies))
            return more ? Outcome::Closed : Outcome::Quit;
        // A client that writes a command in pieces and then waits for the answer (XVC clients do)
        // would otherwise wait for the delayed acknowledgement of each piece; an answer sent
        // carries its acknowledgement.
        if (replies.empty())
            ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
        if (!more && !decoder.ProtocolError().empty()) {
            error = decoder.ProtocolError();
            return Outcome::Error;
        }
        if (!more)
            return Outcome::Quit;
    }
}

}  // namespace simdevice
