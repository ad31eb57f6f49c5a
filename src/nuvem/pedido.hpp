// The one request shape of the hosted backend: the base address and the publishable key fixed at build
// time, the shared HTTP client, the headers in their order (apikey, Authorization, content-type), the
// rendering of a status with its reason phrase, and the texts every call shares. Pure helpers; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "lib/diario.hpp"
#include "plataforma/http.hpp"

namespace vozelo::nuvem {

// Writes one log line (empty: the process log). Callers put outside text through lib::texto_de_fora first.
using Registrador = lib::Registrador;

struct Backend {
  std::string endereco_base;  // scheme and host, no trailing slash
  std::string chave_publica;
  std::shared_ptr<plataforma::ClienteHttp> cliente;
};

// The values baked in at build time. A test build (VOZELO_ENDERECOS_DO_AMBIENTE) takes the addresses from
// VOZELO_ENDERECO_BASE and VOZELO_ENDERECO_NOVIDADES when they are set; a release build never does.
std::string endereco_base_da_construcao();
Backend backend_da_construcao(std::shared_ptr<plataforma::ClienteHttp> cliente);
std::string endereco_das_novidades_da_construcao();
std::string versao_do_programa();  // major.minor.patch

inline bool e_sucesso(int status) { return status >= 200 && status <= 299; }

// "Not Found"; "<unknown status code>" for a code without a standard phrase.
std::string_view frase_do_status(int status);
// "404 Not Found".
std::string status_com_frase(int status);
// "o servidor recusou (404 Not Found)".
std::string recusa_do_servidor(int status);

// A call to the authentication server: apikey, then Authorization when a token is given, then the JSON
// content type; the client's overall limit applies.
plataforma::PedidoHttp pedido_de_autenticacao(const Backend& b, std::string metodo, std::string_view caminho,
                                              const base::json::Valor& corpo,
                                              std::optional<std::string_view> token = std::nullopt);

// A table, procedure or function call on behalf of the signed-in user: apikey, Authorization, and the JSON
// content type when there is a body.
plataforma::PedidoHttp pedido_assinado(const Backend& b, std::string metodo, std::string_view caminho,
                                       std::string_view token, const base::json::Valor* corpo,
                                       std::chrono::milliseconds limite);

// Reads a JSON object from a reply body and checks that the keys a record requires are there. Failure: the
// reader's description.
std::expected<base::json::Valor, std::string> ler_objeto_com(std::string_view corpo,
                                                             std::initializer_list<std::string_view> exigidas);
// The first required key missing from an object, as the reader's error text.
std::optional<std::string> chave_ausente(const base::json::Valor& v, std::initializer_list<std::string_view> exigidas);

// a + b without wrapping.
inline std::uint64_t somar_saturado(std::uint64_t a, std::uint64_t b) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  return a > kMax - b ? kMax : a + b;
}

}  // namespace vozelo::nuvem
