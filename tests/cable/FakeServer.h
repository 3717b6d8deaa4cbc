#pragma once
// A cable server that misbehaves on purpose, on a loopback port of its own: it accepts one
// connection and then either closes it after some bytes or takes everything and never answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "LoopbackListener.h"

class FakeServer {
 public:
  enum class Behaviour { CloseAfterBytes, NeverAnswer };

  // closeAfter: the bytes it reads before it closes (CloseAfterBytes); answer: what it sends back at
  // once when it accepts (an XVC getinfo: answer, say).
  FakeServer(Behaviour behaviour, std::size_t closeAfter = 0, std::string answer = "")
      : m_behaviour(behaviour), m_closeAfter(closeAfter), m_answer(std::move(answer)) {
    m_listen = ListenOnLoopback(m_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~FakeServer() {
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    ::close(m_listen);
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int Port() const { return m_port; }
  std::size_t BytesRead() const { return m_read; }

 private:
  void Serve() {
    const int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0) return;
    if (!m_answer.empty()) ::send(fd, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
    char buffer[4096];
    while (!m_stop) {
      std::size_t want = sizeof buffer;
      if (m_behaviour == Behaviour::CloseAfterBytes) want = std::min(want, m_closeAfter - m_read);
      if (want == 0) break;
      const ssize_t n = ::recv(fd, buffer, want, 0);
      if (n <= 0) break;
      m_read += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }

  Behaviour m_behaviour;
  std::size_t m_closeAfter;
  std::string m_answer;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<std::size_t> m_read{0};
  std::thread m_thread;
};

// A port nothing listens on: bound once by the system's choice, then closed.
inline int RefusingPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}
