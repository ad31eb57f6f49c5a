// A loopback port where nothing listens and that no other process can take while the object lives: a socket
// bound to port 0 and never listening, so every connection to it is refused at once. Tests of "no server"
// use it rather than the port of a server that was there a moment ago, which another run may have taken.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace vozelo::teste {

// A TCP socket bound to a free loopback port, with none of the sharing options; the port it got goes to
// `porta` (0 when the bind failed). The caller closes the socket.
inline int soquete_em_porta_livre(int& porta) {
  porta = 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    porta = ntohs(a.sin_port);
  return fd;
}

class PortaRecusada {
 public:
  PortaRecusada() : fd_(soquete_em_porta_livre(porta_)) {}
  ~PortaRecusada() {
    if (fd_ >= 0) ::close(fd_);
  }
  PortaRecusada(const PortaRecusada&) = delete;
  PortaRecusada& operator=(const PortaRecusada&) = delete;

  int porta() const { return porta_; }  // 0 when no port could be held
  std::string endereco() const { return "http://127.0.0.1:" + std::to_string(porta_); }

 private:
  int porta_ = 0;
  int fd_ = -1;
};

}  // namespace vozelo::teste
