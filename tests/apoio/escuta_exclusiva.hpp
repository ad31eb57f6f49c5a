// The listening socket of every test server. Debian's cpp-httplib puts SO_REUSEPORT on each listening socket,
// so two servers (of two test runs on one machine) may hold the same port and the kernel splits the
// connections between them: one test then sees requests it never made. A test server sets its own options
// instead, none of the sharing ones (nor SO_REUSEADDR: it binds port 0, so no old connection holds its port).
#pragma once

#include <httplib.h>

namespace vozelo::teste {

// Every test server: `servidor.set_socket_options(teste::opcoes_de_escuta_exclusiva)` before it binds port 0.
inline void opcoes_de_escuta_exclusiva(socket_t) {}

}  // namespace vozelo::teste
