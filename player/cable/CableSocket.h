// A TCP connection to a cable server that sends and receives at the same time: a server that
// answers while the client is still sending never blocks on a full socket.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cable {

class CableSocket {
public:
    // Bytes that arrived, handed on in order.
    using Sink = std::function<void(const char* bytes, std::size_t count)>;

    // name: how messages call the server ("XVC server 127.0.0.1:2542"). Throws CableError.
    CableSocket(std::string name, const std::string& host, const std::string& port, std::chrono::milliseconds timeout);
    ~CableSocket();
    CableSocket(const CableSocket&) = delete;
    CableSocket& operator=(const CableSocket&) = delete;

    // Sends every byte; what arrives meanwhile goes to sink.
    void Send(const char* bytes, std::size_t count, const Sink& sink);
    // Waits for at least one byte and hands what arrived to sink.
    void Receive(const Sink& sink);
    // Sends what it can within a short time, ignoring faults: for a goodbye from a destructor.
    void SendQuietly(const char* bytes, std::size_t count) noexcept;

    const std::string& Name() const { return name_; }
    bool Broken() const { return broken_; }
    std::uint64_t BytesSent() const { return sent_; }
    std::uint64_t BytesReceived() const { return received_; }

private:
    // Reads what is there; false when nothing was (EAGAIN).
    bool ReadAvailable(const Sink& sink);
    [[noreturn]] void Fail(const std::string& what);

    std::string name_;
    int fd_ = -1;
    std::chrono::milliseconds timeout_;
    bool broken_ = false;
    std::uint64_t sent_ = 0;
    std::uint64_t received_ = 0;
    std::vector<char> buffer_;
};

}  // namespace cable
