// The STAPL player's JTAG port as a remote_bitbang client: the JTAG signals travel over a TCP
// connection to a device on this machine (gadro_simdevice, or OpenOCD's protocol peer of any kind).
#pragma once

#include "StaplPlayer.h"

#include <cstdint>
#include <string>

namespace staplplay {

class RemoteBitbangPort : public stapl::JtagPort {
public:
    RemoteBitbangPort() = default;
    ~RemoteBitbangPort() override;
    RemoteBitbangPort(const RemoteBitbangPort&) = delete;
    RemoteBitbangPort& operator=(const RemoteBitbangPort&) = delete;

    // Connects to 127.0.0.1 on port; false with a message naming the port.
    bool Connect(int port, std::string& error);
    // Sends what is still queued and the quit command; false when the connection failed at any
    // point of the session (the message then tells the first failure).
    bool Quit(std::string& error);

    bool Clock(bool tms, bool tdi) override;
    void ClockRepeat(bool tms, bool tdi, std::uint64_t count) override;
    void Delay(std::uint64_t microseconds) override;

private:
    void QueueCycle(bool tms, bool tdi);
    void Flush();
    void Fail(const std::string& what);

    int m_fd = -1;
    std::string m_queued;
    std::string m_failure;  // the first I/O failure; the session goes on without a device
};

}  // namespace staplplay
