// OpenOCD's remote_bitbang protocol on a loopback TCP socket, one connection, fed into a TAP; the
// server serves any byte-stream protocol of a decoder (XvcServer.h has the Xilinx Virtual Cable).
#pragma once

#include "SimJtagPort.h"
#include "TapController.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace simdevice {

// A protocol on the server's socket: the bytes received in, the bytes to send back out.
class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    // Processes the bytes, which may end inside a command; returns false once the session is over
    // (bytes after that are ignored).
    virtual bool Feed(const char* bytes, std::size_t count, std::string& replies) = 0;
    // Why the session is over when the client broke the protocol; empty otherwise.
    virtual std::string ProtocolError() const { return {}; }
};

// Interprets a stream of remote_bitbang command bytes into one TAP or a chain of them; the replies
// of 'R' are collected in order. The clocks of the bytes fed at once are played as one shift, which
// passes over the clocks that hold a stable state and shifts data scans a word at a time; the reads
// among them are answered once it has been played.
class BitbangDecoder : public StreamDecoder {
public:
    explicit BitbangDecoder(TapController& tap) : m_chain(tap) {}
    // The chain in order from TDI to TDO, as SimJtagPort takes it.
    explicit BitbangDecoder(std::vector<TapController*> chain) : m_chain(std::move(chain)) {}

    // Returns false once the quit command has been seen.
    bool Feed(const char* bytes, std::size_t count, std::string& replies) override;
    bool QuitSeen() const { return m_quit; }

private:
    // A read waiting for its clocks to be played: the reply at this place of the replies takes TDO
    // as it was before the rising edge of this clock (of those collected; past the last one, TDO
    // after all of them).
    struct Read {
        std::size_t reply;
        std::uint64_t clock;
    };

    // Plays the clocks collected so far and answers the reads among them.
    void PlayClocks(std::string& replies);

    SimJtagPort m_chain;
    bool m_tck = false;
    bool m_quit = false;
    // Each clock is played with its falling edge of TCK, whose only effect the TAPs show before the
    // next rising edge is TDO: while TCK stays high after a rising edge already played, a read takes
    // TDO as it was before that edge.
    bool m_holdingTdo = false;
    bool m_heldTdo = false;
    std::vector<std::uint64_t> m_tms, m_tdi, m_tdo;
    std::uint64_t m_clocks = 0;
    std::vector<Read> m_reads;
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
    // Accepts one connection and serves it until quit, close or the deadline: remote_bitbang into
    // tap, or the protocol of decoder (Error with its message when the client breaks it).
    Outcome Serve(TapController& tap, std::chrono::steady_clock::time_point deadline, std::string& error);
    Outcome Serve(StreamDecoder& decoder, std::chrono::steady_clock::time_point deadline, std::string& error);

private:
    int m_listenFd = -1;
    int m_port = 0;
};

}  // namespace simdevice
