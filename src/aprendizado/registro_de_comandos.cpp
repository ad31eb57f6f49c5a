// The page command `o_que_aprendi`: the learning from a correction asked of the hosted text service with the
// kept session's token. A task command: it blocks while the service answers and holds no lock meanwhile.
#include <memory>

#include "aprendizado/aprendizado.hpp"
#include "conta/conta.hpp"
#include "conta/token.hpp"
#include "lib/despacho.hpp"
#include "nuvem/transformar.hpp"

namespace vozelo::aprendizado {
namespace {

// The rule (text) or null; never fails.
std::expected<base::json::Valor, std::string> o_que_aprendi_da_conta(std::shared_ptr<conta::Conta> conta,
                                                                      std::string_view antes,
                                                                      std::string_view depois) {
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

void registrar_comandos(lib::Despachante& despachante) {
  despachante.registrar_comando(
      "o_que_aprendi", [](std::shared_ptr<conta::Conta>& conta, std::string antes, std::string depois) {
        return o_que_aprendi_da_conta(conta, antes, depois);
      });
}

}  // namespace vozelo::aprendizado
