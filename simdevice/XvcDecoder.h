// The Xilinx Virtual Cable protocol (version 1.0) for BitbangServer's socket: getinfo:, settck: and
// shift:, each shift played whole through a JTAG port, so that programmers with an XVC cable can be
// pointed at the simulated device as OpenOCD is over remote_bitbang.
#pragma once

#include "BitbangServer.h"
#include "StaplPlayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simdevice {

class XvcDecoder : public StreamDecoder {
public:
    // The longest TMS or TDI vector of one shift: getinfo: tells the client.
    static constexpr std::uint32_t kMaxVectorBytes = 2048;

    explicit XvcDecoder(stapl::JtagPort& port) : m_port(port) {}

    // Returns false at a command that is none of the three, or a shift longer than the vectors
    // allow; ProtocolError() then says which.
    bool Feed(const char* bytes, std::size_t count, std::string& replies) override;
    std::string ProtocolError() const override { return m_error; }

private:
    // Plays the command at the start of the bytes: its length, or 0 while it is incomplete (m_need
    // then says how many bytes would take it further) or at an error.
    std::size_t TakeCommand(const char* at, std::size_t available, std::string& replies);
    void PlayShift(std::uint32_t bits, const char* vectors, std::string& replies);

    stapl::JtagPort& m_port;
    // The start of a command that the bytes received so far end inside; whole commands are played
    // from the received bytes themselves.
    std::string m_pending;
    std::size_t m_need = 0;
    std::string m_error;
    std::vector<std::uint64_t> m_tms, m_tdi, m_tdo;  // one shift's vectors as the port takes them
};

}  // namespace simdevice
