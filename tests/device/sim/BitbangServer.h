// OpenOCD's remote_bitbang protocol on a loopback TCP socket, one connection, fed into a TAP.
#pragma once

#include "TapController.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace simdevice {

// Interprets a stream of remote_bitbang command bytes; the replies of 'R' are collected in order.
class BitbangDecoder {
public:
    explicit BitbangDecoder(TapController& tap) : m_tap(tap) {}

    // Processes the bytes; returns false once the quit command has been seen (bytes after it are
    // ignored).
    bool Feed(const char* bytes, std::size_t count, std::string& replies);
    bool QuitSeen() const { return m_quit; }

private:
    TapController& m_tap;
    bool m_tck = false;
    bool m_quit = false;
};

class BitbangServer {
public:
    enum class Outcome { Quit, Closed, Timeout, Error };

    BitbangServer() = default;
    ~BitbangServer();
    BitbangServer(const BitbangServer&) = delete;
    BitbangServer& operator=(const BitbangServer&) = delete;

    // Listens on 127.0.0.1 on a port the system chooses.
    bool Listen(std::string& error);
    int Port() const { return m_port; }
    // Accepts one connection and serves it until quit, close or the deadline.
    Outcome Serve(TapController& tap, std::chrono::steady_clock::time_point deadline, std::string& error);

private:
    int m_listenFd = -1;
    int m_port = 0;
};

}  // namespace simdevice
