// The Xilinx Virtual Cable protocol (version 1.0) for BitbangServer's socket: getinfo:, settck: and
// shift:, each clock of a shift played through a JTAG port, so that programmers with an XVC cable
// can be pointed at the simulated device as OpenOCD is over remote_bitbang.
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
    // Plays the first whole command of m_pending; false while it is still incomplete or at an error.
    bool TakeCommand(std::string& replies);

    stapl::JtagPort& m_port;
    std::string m_pending;  // received bytes not yet played
    std::size_t m_consumed = 0;
    std::string m_error;
    std::vector<std::uint64_t> m_tms, m_tdi, m_tdo;  // one shift's vectors as the port takes them
};

}  // namespace simdevice
