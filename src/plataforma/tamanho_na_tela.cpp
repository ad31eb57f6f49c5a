// A resizable window's size inside its monitor (see tamanho_na_tela.hpp).
#include "plataforma/tamanho_na_tela.hpp"

#include <algorithm>
#include <cmath>

namespace vozelo::plataforma {

namespace {

// The page pixels that fit in `fisicos` physical pixels less the frame's share, at least one.
int cabem(int fisicos, int folga, double escala) {
  const double livre = (static_cast<double>(fisicos) - folga * escala) / escala;
  if (!(livre >= 1.0)) return 1;
  return livre >= 1e9 ? 1'000'000'000 : static_cast<int>(std::floor(livre));
}

}  // namespace

TamanhoNaTela tamanho_na_tela(Tamanho desejado, Tamanho minimo, const std::optional<Monitor>& monitor) {
  desejado = {std::max(1, desejado.largura), std::max(1, desejado.altura)};
  minimo = {std::clamp(minimo.largura, 1, desejado.largura), std::clamp(minimo.altura, 1, desejado.altura)};
  if (!monitor || monitor->area_de_trabalho.largura <= 0 || monitor->area_de_trabalho.altura <= 0)
    return {desejado, minimo};
  // A scale that is no number, or none, is taken as the plain one.
  const double escala = std::isfinite(monitor->escala) && monitor->escala > 0 ? monitor->escala : 1.0;
  const Tamanho cabe{cabem(monitor->area_de_trabalho.largura, kFolgaDaMoldura.largura, escala),
                     cabem(monitor->area_de_trabalho.altura, kFolgaDaMoldura.altura, escala)};
  const Tamanho inicial{std::min(desejado.largura, cabe.largura), std::min(desejado.altura, cabe.altura)};
  return {inicial, {std::min(minimo.largura, inicial.largura), std::min(minimo.altura, inicial.altura)}};
}

}  // namespace vozelo::plataforma
