#pragma once
// A TCP socket listening on a free loopback port, for the fake servers of the cable tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// The listening socket; port receives the port the system chose.
inline int ListenOnLoopback(int& port) {
  const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listening, 1);
  socklen_t length = sizeof address;
  ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listening;
}
