// The command of learning from a correction (see aprendizado/comandos.hpp).
#include "aprendizado/comandos.hpp"

#include <memory>

#include "aprendizado/aprendizado.hpp"
#include "conta/conta.hpp"
#include "conta/token.hpp"
#include "lib/despacho.hpp"
#include "nuvem/transformar.hpp"

namespace vozelo::aprendizado {

std::expected<base::json::Valor, std::string> o_que_aprendi_do_estado(lib::AppState& estado, std::string_view antes,
                                                                      std::string_view depois) {
  // An own copy of the pointer: both lambdas refer to it, and it keeps the account alive through
  // the blocking request even if the state's slot is replaced.
  const std::shared_ptr<conta::Conta> conta = estado.conta;
  const TokenValido token = [&conta]() -> std::optional<std::string> {
    if (!conta) return std::nullopt;
    return conta::token_valido(*conta);
  };
  // Dereferences `conta` without a test because `o_que_aprendi` calls this after the token lambda
  // gave a token, which takes an account.
  const PedirTransformacao pedir = [&conta](std::string_view t, std::string_view texto, std::string_view tipo) {
    return nuvem::pedir_transformacao(conta->backend(), t, texto, tipo);
  };
  return o_que_aprendi(antes, depois, token, pedir);
}

void registrar_comandos_de_aprendizado(lib::Despachante& despachante) {
  // The strings arrive by value and live through the blocking call, which sees them as views.
  despachante.registrar_comando("o_que_aprendi", [](lib::AppState& estado, std::string antes, std::string depois) {
    return o_que_aprendi_do_estado(estado, antes, depois);
  });
}

}  // namespace vozelo::aprendizado
