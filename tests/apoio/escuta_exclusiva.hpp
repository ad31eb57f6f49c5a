// The listening socket of every test server. Debian's cpp-httplib puts SO_REUSEPORT on each listening socket,
// so two servers (of two test runs on one machine) may hold the same port and the kernel splits the
// connections between them: one test then sees requests it never made. A test server sets its own options
// instead, none of the sharing ones (nor SO_REUSEADDR: it binds port 0, so no old connection holds its port).
#pragma once

#include <httplib.h>

namespace vozelo::teste {

inline void opcoes_de_escuta_exclusiva(socket_t) {}

// The server, its port its own once bound (call before binding).
template <class Servidor>
Servidor& escuta_exclusiva(Servidor& servidor) {
  servidor.set_socket_options(opcoes_de_escuta_exclusiva);
  return servidor;
}

}  // namespace vozelo::teste
