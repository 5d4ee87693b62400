#pragma once
// Sockets on 127.0.0.1 for the network tests: a port nobody answers on, and a listener that
// never answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// Binds `fd` to an ephemeral loopback port and returns the port.
inline int bindLoopback(int fd) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

// A port on 127.0.0.1 that nothing listens on (bound, then closed): connecting is refused.
inline int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const int port = bindLoopback(fd);
  close(fd);
  return port;
}

// Accepts connections into its backlog and never answers: a request stays under way.
class SilentListener {
 public:
  SilentListener() : fd_(socket(AF_INET, SOCK_STREAM, 0)), port_(bindLoopback(fd_)) { listen(fd_, 8); }
  ~SilentListener() { close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT", without a trailing slash.
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_;
};

}  // namespace testsupport
