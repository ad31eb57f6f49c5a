// The one way the dashboard calls an administrator procedure of the backend: POST to
// "/rest/v1/rpc/NAME" with apikey, Authorization and the JSON content type, the parameters as compact JSON
// with the members in ascending byte order of their names, and a 20 s limit on the whole exchange. The
// reply is read as a list of rows of one record type; 401 and 403 say the account is not an
// administrator, any other status outside 2xx is the server's refusal, a 2xx that is not such a list is one
// decoding text. Nothing is logged, retried or kept. Pure helpers plus one blocking call; any thread but the
// main one for the call.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "nuvem/pedido.hpp"
#include "painel/registros.hpp"
#include "plataforma/http.hpp"

namespace vozelo::painel {

inline constexpr std::chrono::milliseconds kLimiteDoRpc{20'000};
inline constexpr std::string_view kContaNaoEAdmin = "esta conta não é admin";
inline constexpr std::string_view kRespostaIlegivel = "não consegui ler a resposta do servidor";

// The object with its members sorted by name, byte by byte (nested objects too).
base::json::Valor em_ordem_de_bytes(base::json::Valor v);

plataforma::PedidoHttp pedido_rpc_admin(const nuvem::Backend& b, std::string_view token, std::string_view nome,
                                        base::json::Valor parametros);

// What one exchange means, before the rows are read: the body of a 2xx reply, or the call's message.
std::expected<std::string, std::string> corpo_do_rpc(std::expected<plataforma::RespostaHttp, plataforma::FalhaHttp> r);

template <class R>
std::expected<std::vector<R>, std::string> linhas_do_rpc(std::expected<plataforma::RespostaHttp, plataforma::FalhaHttp> r) {
  auto corpo = corpo_do_rpc(std::move(r));
  if (!corpo) return std::unexpected(std::move(corpo.error()));
  auto v = base::json::ler(*corpo);
  if (!v) return std::unexpected(std::string(kRespostaIlegivel));
  auto linhas = ler_linhas<R>(*v);
  if (!linhas) return std::unexpected(std::string(kRespostaIlegivel));
  return linhas;
}

// One call, alone; blocks until the reply or the limit.
template <class R>
std::expected<std::vector<R>, std::string> rpc_admin(const nuvem::Backend& b, std::string_view token, std::string_view nome,
                                                     base::json::Valor parametros) {
  return linhas_do_rpc<R>(b.cliente->enviar(pedido_rpc_admin(b, token, nome, std::move(parametros))));
}

}  // namespace vozelo::painel
