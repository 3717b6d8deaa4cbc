/*
 * Runs one non-blocking TCP connection, where a call that would block becomes a poll with a time
 * limit. The constructor tries the resolved addresses in turn and keeps the first that connects.
 * Send and Receive both take input through ReadAvailable, which hands it to the caller's sink
 * before returning. Faults found there go through Fail, which marks the connection broken and
 * throws, so that later calls stop at once.
 */
#include "CableSocket.h"

#include "Cable.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cable {

namespace {

constexpr std::size_t kReadSize = 1 << 16;
constexpr std::chrono::milliseconds kGoodbyeTime{200};

// Waits for events on fd for at most timeout; the events that came, 0 when none came in time.
short WaitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    // A fixed deadline, so that interrupted or early polls go round again with only the time that
    // is left.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Rounded up: poll never returns before the whole timeout has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd request{fd, events, 0};
        const int ready = ::poll(&request, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready > 0)
            return request.revents;
        if (ready == 0 && std::chrono::steady_clock::now() >= deadline)
            return 0;
        if (ready == 0)
            continue;
        // Any other poll failure is reported as an event: the callers then go on to a socket call,
        // whose own error tells what happened.
        if (errno != EINTR)
            return POLLERR;
    }
}

std::string Milliseconds(std::chrono::milliseconds time)
{
    return std::to_string(time.count()) + " ms";
}

}  // namespace

CableSocket::CableSocket(std::string name, const std::string& host, const std::string& port,
                         std::chrono::milliseconds timeout)
    : name_(std::move(name)), timeout_(timeout), buffer_(kReadSize)
{
    // AF_UNSPEC lets the lookup return both IPv4 and IPv6 addresses.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int looked = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (looked != 0)
        throw CableError("cannot connect to " + name_ + ": " + ::gai_strerror(looked));
    // Holds the reason of the latest failed address; if none connects, that is the one the
    // exception gives.
    std::string failure = "no address";
    for (addrinfo* address = found; address != nullptr && fd_ < 0; address = address->ai_next) {
        // SOCK_NONBLOCK is what makes timeout_ work: connect, send and recv return at once and the
        // waiting is left to WaitFor.
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            failure = std::strerror(errno);
            continue;
        }
        int error = 0;
        if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                // POLLOUT comes when the connect has ended, well or badly, and SO_ERROR then tells
                // which; it sets error to 0 on success. Each address gets the full timeout, so two
                // silent ones take twice as long.
                const short events = WaitFor(fd, POLLOUT, timeout_);
                socklen_t length = sizeof error;
                if (events == 0)
                    error = ETIMEDOUT;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
        }
        if (error != 0) {
            failure = error == ETIMEDOUT ? "no answer within " + Milliseconds(timeout_) : std::strerror(error);
            ::close(fd);
            continue;
        }
        // Also ends the loop, whose condition needs fd_ to be negative.
        fd_ = fd;
    }
    ::freeaddrinfo(found);
    if (fd_ < 0)
        throw CableError("cannot connect to " + name_ + ": " + failure);
    // The pieces that end in a read must leave at once, not wait to fill a packet.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

CableSocket::~CableSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void CableSocket::Fail(const std::string& what)
{
    // Set before the throw, so that a destructor that runs during unwinding finds SendQuietly
    // doing nothing.
    broken_ = true;
    throw CableError(name_ + ": " + what);
}

bool CableSocket::ReadAvailable(const Sink& sink)
{
    for (;;) {
        // One recv per call, of at most kReadSize bytes. The sink must use or copy the bytes
        // before it returns, since the next recv overwrites buffer_.
        const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
        if (n > 0) {
            received_ += static_cast<std::uint64_t>(n);
            sink(buffer_.data(), static_cast<std::size_t>(n));
            return true;
        }
        // A recv of 0 bytes is the peer's orderly end of the stream, not an empty read.
        if (n == 0)
            Fail("the server closed the connection");
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return false;
        if (errno == ECONNRESET)
            Fail("the server closed the connection (reset)");
        Fail(std::string("receive: ") + std::strerror(errno));
    }
}

void CableSocket::Send(const char* bytes, std::size_t count, const Sink& sink)
{
    // Fail is used again here, so a broken connection gives the same kind of exception on every
    // later call.
    if (broken_)
        Fail("the connection failed before");
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::send(fd_, bytes + done, count - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            sent_ += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full socket is no fault and falls through to the wait below; the other errors end the
        // connection.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (errno == EPIPE || errno == ECONNRESET)
                Fail("the server closed the connection");
            Fail(std::string("send: ") + std::strerror(errno));
        }
        // The socket is full: take in the server's answers while it makes room.
        const short events = WaitFor(fd_, POLLIN | POLLOUT, timeout_);
        // The limit is for one wait, not for the whole send: a long transfer may take far longer
        // than timeout_ as long as something moves in either direction.
        if (events == 0)
            Fail("the server took nothing within " + Milliseconds(timeout_));
        // A hang-up or error is sent to the read as well, where it turns into an exception with
        // its reason. With POLLOUT alone the loop goes straight back to send.
        if ((events & (POLLIN | POLLHUP | POLLERR)) != 0)
            ReadAvailable(sink);
    }
}

void CableSocket::Receive(const Sink& sink)
{
    if (broken_)
        Fail("the connection failed before");
    // Reads before it waits, so bytes that are already there cost no poll.
    while (!ReadAvailable(sink)) {
        if (WaitFor(fd_, POLLIN, timeout_) == 0)
            Fail("no answer within " + Milliseconds(timeout_));
    }
}

void CableSocket::SendQuietly(const char* bytes, std::size_t count) noexcept
{
    if (broken_)
        return;
    // Calls send directly instead of going through Send, which throws; an exception leaving this
    // noexcept function would end the program.
    const auto deadline = std::chrono::steady_clock::now() + kGoodbyeTime;
    std::size_t done = 0;
    while (done < count && std::chrono::steady_clock::now() < deadline) {
        const ssize_t n = ::send(fd_, bytes + done, count - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            sent_ += static_cast<std::uint64_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return;
        } else if (n < 0 && errno != EINTR) {
            // Waits for room only, since nobody takes answers any more. The deadline is checked
            // again afterwards, so the call ends within about twice kGoodbyeTime.
            WaitFor(fd_, POLLOUT, kGoodbyeTime);
        }
    }
}

}  // namespace cable
