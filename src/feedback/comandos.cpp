/*
 * Adapts the feedback sender to the page: reads the optional rating, adds the program's version
 * and turns the outcome into a command result.
 */
#include "feedback/comandos.hpp"

#include "base/registro.hpp"
#include "feedback/feedback.hpp"
#include "nuvem/pedido.hpp"

namespace vozelo::feedback::comandos {

std::expected<std::optional<std::uint8_t>, std::string> ler_nota(const base::json::Valor* nota) {
  // A null pointer means the argument was not sent, so there is no value for the converter to
  // read.
  if (!nota) return std::optional<std::uint8_t>();
  return base::json::Conversor<std::optional<std::uint8_t>>::ler(*nota);
}

Resultado feedback_enviar(conta::Conta& conta, std::optional<std::uint8_t> nota, std::string_view texto,
                          std::string_view de_onde) {
  auto r = feedback::feedback_enviar(conta, nota, texto, de_onde, nuvem::versao_do_programa());
  if (!r) return std::unexpected(std::move(r.error()));
  return base::json::Valor();
}

}  // namespace vozelo::feedback::comandos
