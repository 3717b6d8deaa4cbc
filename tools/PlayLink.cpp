#include "PlayLink.h"

#include "Cable.h"
#include "CablePort.h"

namespace gadrotool {

namespace {

class CableLink : public PlayLink {
 public:
  explicit CableLink(std::unique_ptr<cable::Cable> cable) : m_cable(std::move(cable)), m_port(*m_cable) {}
  stapl::JtagPort& Port() override { return m_port; }
  std::uint32_t SetFrequency(std::uint32_t hz) override { return m_cable->SetFrequency(hz); }
  void Flush() override { m_cable->Flush(); }
  std::uint64_t BytesSent() const override { return m_cable->BytesSent(); }
  std::uint64_t BytesReceived() const override { return m_cable->BytesReceived(); }

 private:
  std::unique_ptr<cable::Cable> m_cable;
  cable::CablePort m_port;
};

}  // namespace

bool IsCableString(const std::string& cable, std::string& error) {
  const auto colon = cable.find(':');
  const std::string kind = cable.substr(0, colon);
  if (colon == std::string::npos || (kind != "xvc" && kind != "remote_bitbang") || colon + 1 == cable.size()) {
    error = "--cable " + cable + ": a cable is xvc:HOST:PORT or remote_bitbang:HOST:PORT";
    return false;
  }
  return true;
}

std::unique_ptr<PlayLink> OpenPlayLink(const std::string& cable, std::chrono::milliseconds timeout) {
  return std::make_unique<CableLink>(cable::OpenCable(cable, timeout));
}

}  // namespace gadrotool
