// The remote_bitbang protocol as OpenOCD speaks it: a byte '0'-'7' sets TCK, TMS and TDI (bits 2, 1
// and 0), 'R' asks for TDO ('0' or '1'), 'Q' ends the session. A clock is a write with TCK low and
// one with TCK high; TDO is read between them, before the rising edge.
#pragma once

#include "Cable.h"
#include "CableSocket.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cable {

class RemoteBitbangCable : public Cable {
public:
    RemoteBitbangCable(const std::string& host, const std::string& port, std::chrono::milliseconds timeout);
    // Sends what is queued and 'Q', without waiting for anything.
    ~RemoteBitbangCable() override;

    void Shift(std::size_t count, const std::uint8_t* tms, const std::uint8_t* tdi, std::uint8_t* tdo) override;
    void Flush() override;
    std::uint32_t SetFrequency(std::uint32_t hz) override;
    std::uint64_t BytesSent() const override { return socket_.BytesSent(); }
    std::uint64_t BytesReceived() const override { return socket_.BytesReceived(); }

private:
    // Where the answers of a run of 'R's go: count bits of tdo from bit first; tdo null for the
    // read that only marks the end of the clocks.
    struct Reads {
        std::uint8_t* tdo;
        std::uint64_t first;
        std::uint64_t count;
    };
    void SendQueue();
    void TakeAnswers(const char* bytes, std::size_t count);

    CableSocket socket_;
    std::string queue_;
    std::vector<Reads> reads_;  // in the order of their 'R's, the first ones partly answered
    std::size_t readIndex_ = 0;
    std::uint64_t answered_ = 0;  // of reads_[readIndex_]
    std::uint64_t awaited_ = 0;   // 'R's sent or queued and not answered
    bool clockedSinceRead_ = false;
};

}  // namespace cable
