// The page command `o_que_aprendi`: the learning from a correction asked of the hosted text service with the
// kept session's token. A task command: it blocks while the service answers and holds no lock meanwhile.
// Without a backend (no account in the state) nobody is signed in, so it answers null like any other case
// without a rule.
#include "app/comandos_das_areas.hpp"

#include <memory>

#include "aprendizado/aprendizado.hpp"
#include "conta/conta.hpp"
#include "conta/token.hpp"
#include "nucleo/estado.hpp"
#include "lib/despacho.hpp"
#include "nuvem/transformar.hpp"

namespace vozelo::app {
namespace {

// The rule (text) or null; never fails.
std::expected<base::json::Valor, std::string> o_que_aprendi_do_estado(nucleo::AppState& estado, std::string_view antes,
                                                                      std::string_view depois) {
  using namespace aprendizado;
  const std::shared_ptr<conta::Conta> conta = estado.conta;
  const TokenValido token = [&conta]() -> std::optional<std::string> {
    if (!conta) return std::nullopt;
    return conta::token_valido(*conta);
  };
  const PedirTransformacao pedir = [&conta](std::string_view t, std::string_view texto, std::string_view tipo) {
    return nuvem::pedir_transformacao(conta->backend(), t, texto, tipo);
  };
  return o_que_aprendi(antes, depois, token, pedir);
}

}  // namespace

void registrar_comandos_de_aprendizado(lib::Despachante& despachante) {
  despachante.registrar_comando("o_que_aprendi", [](nucleo::AppState& estado, std::string antes, std::string depois) {
    return o_que_aprendi_do_estado(estado, antes, depois);
  });
}

}  // namespace vozelo::app
