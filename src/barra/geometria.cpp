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

// The area two rectangles share, and how far apart they are when they share none (0 when they touch).
std::int64_t sobreposicao(const plataforma::Retangulo& a, const plataforma::Retangulo& b) {
  const std::int64_t l = std::max<std::int64_t>(a.x, b.x);
  const std::int64_t r = std::min<std::int64_t>(std::int64_t{a.x} + a.largura, std::int64_t{b.x} + b.largura);
  const std::int64_t t = std::max<std::int64_t>(a.y, b.y);
  const std::int64_t u = std::min<std::int64_t>(std::int64_t{a.y} + a.altura, std::int64_t{b.y} + b.altura);
  return r > l && u > t ? (r - l) * (u - t) : 0;
}
std::int64_t distancia(const plataforma::Retangulo& a, const plataforma::Retangulo& b) {
  const auto eixo = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
    return std::max<std::int64_t>({0, b0 - a1, a0 - b1});
  };
  return eixo(a.x, std::int64_t{a.x} + a.largura, b.x, std::int64_t{b.x} + b.largura) +
         eixo(a.y, std::int64_t{a.y} + a.altura, b.y, std::int64_t{b.y} + b.altura);
}

// Along one axis: the start that keeps [v, v + n) inside [m, m + t), the window's start on the monitor when
// it is larger.
std::int64_t para_dentro(std::int64_t v, std::int64_t n, std::int64_t m, std::int64_t t) {
  return std::max(m, std::min(v, m + t - n));
}

bool sobre_algum(const plataforma::Retangulo& janela, std::span<const plataforma::Retangulo> monitores) {
  return std::any_of(monitores.begin(), monitores.end(), [&](const auto& m) { return sobreposicao(janela, m) > 0; });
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

plataforma::Posicao dentro_de_um_monitor(plataforma::Posicao p, plataforma::Tamanho tamanho,
                                         std::span<const plataforma::Retangulo> monitores) {
  if (monitores.empty()) return p;
  const plataforma::Retangulo janela{p.x, p.y, std::max(0, tamanho.largura), std::max(0, tamanho.altura)};
  const plataforma::Retangulo* melhor = &monitores.front();
  for (const auto& m : monitores) {
    const auto a = sobreposicao(janela, m), b = sobreposicao(janela, *melhor);
    if (a > b || (a == b && a == 0 && distancia(janela, m) < distancia(janela, *melhor))) melhor = &m;
  }
  return {saturar(para_dentro(p.x, janela.largura, melhor->x, melhor->largura)),
          saturar(para_dentro(p.y, janela.altura, melhor->y, melhor->altura))};
}

std::optional<plataforma::Posicao> destino_da_barra(std::string_view ancora, std::optional<plataforma::Posicao> salva,
                                                    const std::optional<plataforma::Monitor>& principal,
                                                    std::span<const plataforma::Retangulo> monitores,
                                                    std::optional<plataforma::Tamanho> tamanho) {
  if (ancora == kAncoraLivre && salva) {
    if (monitores.empty()) return salva;
    const auto m = medidas_da_barra(principal ? principal->escala : 1.0);
    const plataforma::Tamanho t = tamanho && tamanho->largura > 0 && tamanho->altura > 0
                                      ? *tamanho
                                      : plataforma::Tamanho{m.largura, m.altura};
    // A monitor unplugged, moved or shrunk since the drag would leave the bar where nobody sees it, or only
    // part of it: on a monitor it still touches it is pulled whole onto it; on none it goes to its anchor.
    if (sobre_algum({salva->x, salva->y, t.largura, t.altura}, monitores))
      return dentro_de_um_monitor(*salva, t, monitores);
  }
  if (!principal) return std::nullopt;
  return posicao_na_area(ancora, *principal);
}

}  // namespace vozelo::barra
