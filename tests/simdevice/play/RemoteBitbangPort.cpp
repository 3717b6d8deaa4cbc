#include "RemoteBitbangPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace staplplay {

namespace {

// One write command: TCK in bit 2, TMS in bit 1, TDI in bit 0.
char WriteCommand(bool tck, bool tms, bool tdi)
{
    return static_cast<char>('0' + (tck ? 4 : 0) + (tms ? 2 : 0) + (tdi ? 1 : 0));
}

// Writes are sent in chunks of this size, so that a long wait never builds one huge buffer.
constexpr std::size_t kChunk = 1 << 16;

}  // namespace

RemoteBitbangPort::~RemoteBitbangPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RemoteBitbangPort::Connect(int port, std::string& error)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    // Each TDO read is a round trip: it must not wait for more data to fill a packet.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

void RemoteBitbangPort::Fail(const std::string& what)
{
    if (m_failure.empty())
        m_failure = what + ": " + std::strerror(errno);
}

void RemoteBitbangPort::Flush()
{
    std::size_t sent = 0;
    while (m_failure.empty() && sent < m_queued.size()) {
        const ssize_t n = ::send(m_fd, m_queued.data() + sent, m_queued.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail("remote_bitbang send");
        else
            sent += static_cast<std::size_t>(n);
    }
    m_queued.clear();
}

void RemoteBitbangPort::QueueCycle(bool tms, bool tdi)
{
    m_queued += WriteCommand(false, tms, tdi);
    m_queued += WriteCommand(true, tms, tdi);
    if (m_queued.size() >= kChunk)
        Flush();
}

bool RemoteBitbangPort::Clock(bool tms, bool tdi)
{
    // TCK low with the new levels, read TDO, then the rising edge.
    m_queued += WriteCommand(false, tms, tdi);
    m_queued += 'R';
    Flush();
    char level = '0';
    while (m_failure.empty()) {
        const ssize_t n = ::recv(m_fd, &level, 1, 0);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ECONNRESET;
        Fail("remote_bitbang read");
    }
    m_queued += WriteCommand(true, tms, tdi);
    return level == '1';
}

void RemoteBitbangPort::ClockRepeat(bool tms, bool tdi, std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count && m_failure.empty(); ++i)
        QueueCycle(tms, tdi);
}

void RemoteBitbangPort::Delay(std::uint64_t microseconds)
{
    Flush();
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

bool RemoteBitbangPort::Quit(std::string& error)
{
    m_queued += 'Q';
    Flush();
    if (m_failure.empty())
        return true;
    error = m_failure;
    return false;
}

}  // namespace staplplay
