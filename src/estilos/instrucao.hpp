// The instruction sent with a dictation in one style (its text followed by the rules learned from the user's
// corrections) and the addition of one learned rule. Pure functions; callers hold the `estilos` lock while
// they look the style up, or own the copy they change.
#pragma once

#include <string>
#include <string_view>

#include "estilos/estilo.hpp"

namespace vozelo::estilos {

inline constexpr std::string_view kCabecalhoDasRegras = "O que eu ja te corrigi antes, e vale sempre:";
inline constexpr std::size_t kMaximoDeRegras = 8;

std::string instrucao_do_estilo(const Estilo& estilo);

// Adds the trimmed rule at the end (keeping the eight newest); false for an empty rule, the style "cru", or a
// rule the style holds already (same bytes once A-Z are taken as a-z).
bool aprender_regra_no_estilo(Estilo& estilo, std::string_view regra);

}  // namespace vozelo::estilos
