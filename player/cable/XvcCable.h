// The Xilinx Virtual Cable protocol, version 1.0: "getinfo:" (the server's version and vector
// length), "settck:" with the TCK period in ns, and "shift:" with the bit count, the TMS vector and
// the TDI vector, answered by the TDO vector. Numbers are 32 bits little-endian; bit i of a vector
// is bit i % 8 of byte i / 8.
//
// Shifts are packed into commands as long as the server takes and sent without waiting for their
// answers; the answers are read as they come and kept only where TDO was asked for.
#pragma once

#include "Cable.h"
#include "CableSocket.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace cable {

class XvcCable : public Cable {
public:
    // Connects and asks the server for its version and vector length.
    XvcCable(const std::string& host, const std::string& port, std::chrono::milliseconds timeout);
    // Sends what is queued, without waiting for the answers.
    ~XvcCable() override;

    void Shift(std::size_t count, const std::uint8_t* tms, const std::uint8_t* tdi, std::uint8_t* tdo) override;
    void Flush() override;
    std::uint32_t SetFrequency(std::uint32_t hz) override;
    std::uint64_t BytesSent() const override { return socket_.BytesSent(); }
    std::uint64_t BytesReceived() const override { return socket_.BytesReceived(); }

    // The most bits one shift command carries.
    std::uint32_t CommandBits() const { return commandBits_; }

private:
    // TDO bits of a command that were asked for: count bits from bit first of the answer, to bit to
    // of target.
    struct Wanted {
        std::uint32_t first;
        std::uint32_t count;
        std::uint8_t* target;
        std::uint64_t to;
    };
    // A command sent or queued whose answer has not arrived in full.
    struct Pending {
        std::size_t bytes;
        std::vector<Wanted> wanted;
    };
    void EndCommand();
    void SendQueue();
    void TakeAnswers(const char* bytes, std::size_t count);
    // Sends one command and reads its answer of the given length, with nothing else in flight.
    std::string Ask(const std::string& command, std::size_t answerBytes, bool toNewline);

    CableSocket socket_;
    std::uint32_t commandBits_ = 0;
    // The command being filled.
    std::vector<std::uint8_t> tms_;
    std::vector<std::uint8_t> tdi_;
    std::uint32_t bits_ = 0;
    std::vector<Wanted> wanted_;

    std::string queue_;  // whole commands not yet sent
    std::deque<Pending> pending_;
    std::vector<std::uint8_t> answer_;  // the first pending command's answer so far
    std::size_t answered_ = 0;
};

}  // namespace cable
