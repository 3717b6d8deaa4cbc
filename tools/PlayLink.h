#pragma once
// What `gadro play` drives: the cable named on its command line, as a JTAG port for the players
// with the cable's clock rate and byte counts.
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "StaplPlayer.h"

namespace gadrotool {

// A cable that cannot be opened or fails while in use (refused, closed, a read timed out).
class PlayLinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PlayLink {
 public:
  virtual ~PlayLink() = default;
  virtual stapl::JtagPort& Port() = 0;
  // Sets TCK to at most hz; the rate the cable took.
  virtual std::uint32_t SetFrequency(std::uint32_t hz) = 0;
  // Sends what is queued and reads what is owed.
  virtual void Flush() = 0;
  virtual std::uint64_t BytesSent() const = 0;
  virtual std::uint64_t BytesReceived() const = 0;
};

// "xvc:HOST:PORT" or "remote_bitbang:HOST:PORT". Throws PlayLinkError.
std::unique_ptr<PlayLink> OpenPlayLink(const std::string& cable, std::chrono::milliseconds timeout);
// False with a message when the text is no cable string (checked before anything is opened).
bool IsCableString(const std::string& cable, std::string& error);

}  // namespace gadrotool
