#include "BitbangServer.h"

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

}  // namespace

bool BitbangDecoder::Feed(const char* bytes, std::size_t count, std::string& replies)
{
    for (std::size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (c >= '0' && c <= '7' && m_chain.AllHold((c & 2) != 0)) {
            // Writes whose TMS holds the TAP in its stable state change nothing but TCK (and TDO,
            // 0 after a falling edge there): the long waits of a program are passed over quickly.
            const char low = static_cast<char>('0' + (c & 2)), high = static_cast<char>(low + 4);
            const char lowTdi = static_cast<char>(low + 1), highTdi = static_cast<char>(high + 1);
            bool tck = m_tck, fell = false;
            for (; i < count; ++i) {
                const char w = bytes[i];
                if (w != low && w != high && w != lowTdi && w != highTdi)
                    break;
                const bool next = w >= '4';
                fell = fell || (tck && !next);
                tck = next;
            }
            --i;
            if (fell)
                m_chain.FallingEdge();
            m_tck = tck;
            continue;
        }
        if (c >= '0' && c <= '7') {
            const int bits = c - '0';
            const bool tck = (bits & 4) != 0;
            if (tck && !m_tck)
                m_chain.RisingEdge((bits & 2) != 0, (bits & 1) != 0);
            else if (!tck && m_tck)
                m_chain.FallingEdge();
            m_tck = tck;
            continue;
        }
        switch (c) {
        case 'R':
            replies.push_back(m_chain.Tdo() ? '1' : '0');
            break;
        case 't':
        case 'u':
            // TRST asserted; 'r' and 's' (SRST only) do not touch the TAP.
            m_chain.Reset();
            break;
        case 'c':
        case 'd':
            // SWDIO read requests expect an answer even though this device has no SWD port.
            replies.push_back('0');
            break;
        case 'Q':
            m_quit = true;
            return false;
        default:
            // SRST, blink, SWD drive/write and sleep commands, line ends: nothing to do.
            break;
        }
    }
    return true;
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
