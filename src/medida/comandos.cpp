/*
 * Adapts the two reporting calls to what a page command returns: success becomes a JSON null, and
 * only `origem_declarar` can pass an error text on.
 */
#include "medida/comandos.hpp"

#include "medida/medida.hpp"

namespace vozelo::medida::comandos {

Resultado medir(conta::Conta& conta, std::string_view tipo, std::string_view instalacao) {
  medida::medir(conta.backend(), tipo, instalacao, [&conta](std::string_view l) { conta.registrar(l); });
  return base::json::Valor();
}

Resultado origem_declarar(conta::Conta& conta, std::string_view canal) {
  auto r = medida::origem_declarar(conta, canal);
  if (!r) return std::unexpected(std::move(r.error()));
  return base::json::Valor();
}

}  // namespace vozelo::medida::comandos
