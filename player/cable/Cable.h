// A JTAG cable: shifts TMS and TDI, returns TDO, sets the clock. As small as a player needs, so that
// a cable of another kind (a USB adapter) is one more class behind OpenCable.
//
// Use: cable->Shift(...) any number of times (the cable queues and pipelines them), Flush() before
// reading the TDO asked for or before a wait in real time. Every fault (connection refused, a server
// that closes, a read that times out, a protocol fault) is a CableError whose message names the
// cable; the caller adds where in the play it happened.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace cable {

struct CableError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Cable {
public:
    virtual ~Cable() = default;
    // count clocks; bit i of tms, tdi and tdo is bit i % 8 of byte i / 8. tdo may be null when
    // nothing reads it. The cable may queue: tdo is filled by the time Flush() returns, and the
    // buffers behind tdo must live until then (tms and tdi are copied before Shift returns).
    virtual void Shift(std::size_t count, const std::uint8_t* tms, const std::uint8_t* tdi, std::uint8_t* tdo) = 0;
    // Returns once the device has clocked everything shifted so far and every TDO asked for is in
    // place: a wait in real time after Flush() is measured from the end of the shift.
    virtual void Flush() = 0;
    // Sets TCK to at most hz; returns the rate the cable took, or 0 when the cable has no clock of
    // its own to set (remote_bitbang: the server clocks as fast as the commands arrive).
    virtual std::uint32_t SetFrequency(std::uint32_t hz) = 0;
    // Bytes on the wire so far, both ways.
    virtual std::uint64_t BytesSent() const = 0;
    virtual std::uint64_t BytesReceived() const = 0;
};

// "xvc:HOST:PORT" (Xilinx Virtual Cable 1.0) or "remote_bitbang:HOST:PORT"; HOST may be an IPv6
// address in brackets. Connects before it returns. timeout bounds the connection and every later
// wait for the server (an answer, or room to send).
std::unique_ptr<Cable> OpenCable(const std::string& cableString, std::chrono::milliseconds timeout);

}  // namespace cable
