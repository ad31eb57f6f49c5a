// The HTTPS client on libcurl. One easy handle per request, so any number of threads may send at once
// through one client; each call blocks its own thread until the reply or a transport failure.
// `enviar_juntos` drives its requests together on one multi handle in the calling thread; an abandoned
// request's handle is removed at once, which closes its connection.
// Certificates are always verified against the system's store, redirects are never followed, only http and
// https are spoken. `limite_geral` applies to a request that sets no limit of its own.
// A transport failure is described to the user in a few Portuguese words of our own ("não foi possível
// conectar ao servidor", "o servidor não respondeu a tempo", ...); curl's own English account of it (with
// the address, port and system error) goes only to `diario`, one line per failure, from the thread that sent
// the request.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "plataforma/http.hpp"

namespace vozelo::plataforma::linux_ {

using DiarioDoHttp = std::function<void(std::string_view linha)>;

std::shared_ptr<ClienteHttp> criar_cliente_http(std::chrono::milliseconds limite_geral = std::chrono::seconds(60),
                                                DiarioDoHttp diario = {});

}  // namespace vozelo::plataforma::linux_
