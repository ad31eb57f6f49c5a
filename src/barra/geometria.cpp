// The bar's size and place (see barra/geometria.hpp).
#include "barra/geometria.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vozelo::barra {

namespace {

using Limites = std::numeric_limits<std::int32_t>;

std::int32_t saturar(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<long double>(Limites::max())) return Limites::max();
  if (v <= static_cast<long double>(Limites::min())) return Limites::min();
  return static_cast<std::int32_t>(v);  // truncates toward zero
}

std::int32_t saturar(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, Limites::min(), Limites::max()));
}

bool contem(const plataforma::Retangulo& r, plataforma::Posicao p) {
  const std::int64_t x = p.x, y = p.y;
  return x >= r.x && y >= r.y && x < std::int64_t{r.x} + r.largura && y < std::int64_t{r.y} + r.altura;
}

}  // namespace

std::int32_t escalar(int logico, double escala) { return saturar(static_cast<long double>(logico) * escala); }

MedidasDaBarra medidas_da_barra(double escala) {
  return {escalar(kLarguraLogica, escala), escalar(kAlturaLogica, escala), escalar(kMargemLogica, escala)};
}

plataforma::Posicao posicao_na_area(std::string_view ancora, const plataforma::Monitor& monitor) {
  const auto m = medidas_da_barra(monitor.escala);
  const auto& a = monitor.area_de_trabalho;
  const std::int64_t ax = a.x, ay = a.y, aw = a.largura, ah = a.altura;
  const std::int64_t centro = ax + (aw - m.largura) / 2;  // C++ division truncates toward zero
  const std::int64_t esquerda = ax + m.margem;
  const std::int64_t direita = ax + aw - m.largura - m.margem;
  const std::int64_t topo = ay + m.margem;
  const std::int64_t base = ay + ah - m.altura - m.margem;
  std::int64_t x = centro, y = base;
  if (ancora == "topo") {
    y = topo;
  } else if (ancora == "esquerda") {
    x = esquerda;
  } else if (ancora == "direita") {
    x = direita;
  } else if (ancora == "topo-esquerda") {
    x = esquerda;
    y = topo;
  } else if (ancora == "topo-direita") {
    x = direita;
    y = topo;
  }
  return {saturar(x), saturar(y)};
}

std::optional<plataforma::Posicao> posicao_salva(std::int32_t x, std::int32_t y) {
  if (x == 0 && y == 0) return std::nullopt;
  return plataforma::Posicao{x, y};
}

std::optional<plataforma::Posicao> destino_da_barra(std::string_view ancora, std::optional<plataforma::Posicao> salva,
                                                    const std::optional<plataforma::Monitor>& principal,
                                                    std::span<const plataforma::Retangulo> monitores) {
  if (ancora == kAncoraLivre && salva) {
    // A monitor unplugged since the drag would leave the bar where nobody sees it.
    const bool visivel = monitores.empty() ||
                         std::any_of(monitores.begin(), monitores.end(), [&](const auto& r) { return contem(r, *salva); });
    if (visivel) return salva;
  }
  if (!principal) return std::nullopt;
  return posicao_na_area(ancora, *principal);
}

}  // namespace vozelo::barra
