/*
 * Converts a dictation state to its text and back through one table, `kTextosDoEstado`, so both
 * directions hold only while that table keeps the enum's order.
 */
#include "ditado/estado_do_ditado.hpp"

namespace vozelo::ditado {

std::string_view texto_do_estado(Estado e) { return kTextosDoEstado[static_cast<std::size_t>(e)]; }

std::string serializar_estado(const EstadoDoDitado& e) { return base::json::texto_compacto(e); }

}  // namespace vozelo::ditado

std::expected<vozelo::ditado::Estado, std::string> vozelo::base::json::Conversor<vozelo::ditado::Estado>::ler(
    const Valor& v) {
  // The match is exact: "gravando" is at index 1 and gives `Estado::gravando`; a non-string or
  // unknown text ends in the error.
  if (const std::string* s = v.texto())
    for (std::size_t k = 0; k < vozelo::ditado::kTextosDoEstado.size(); ++k)
      if (*s == vozelo::ditado::kTextosDoEstado[k]) return static_cast<vozelo::ditado::Estado>(k);
  return std::unexpected(tipo_invalido(v, "um estado do ditado"));
}
