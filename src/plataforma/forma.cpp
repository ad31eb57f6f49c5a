// The rows of a painted shape (see plataforma/forma.hpp).
#include "plataforma/forma.hpp"

#include <algorithm>
#include <cmath>

namespace vozelo::plataforma {

std::vector<Retangulo> faixas_da_forma(const FormaPintada& forma) {
  const Retangulo& r = forma.retangulo;
  std::vector<Retangulo> faixas;
  if (r.largura <= 0 || r.altura <= 0) return faixas;
  const double raio = std::clamp(static_cast<double>(forma.raio), 0.0, std::min(r.largura, r.altura) / 2.0);
  for (int linha = 0; linha < r.altura; ++linha) {
    // How far the row's centre lies into a corner's band, and how much of the row the corner's arc takes.
    const double centro = linha + 0.5;
    const double dentro = std::max({raio - centro, centro - (r.altura - raio), 0.0});
    const double recuo = dentro > 0 ? raio - std::sqrt(std::max(0.0, raio * raio - dentro * dentro)) : 0.0;
    // The first column whose centre is past the arc.
    const int margem = static_cast<int>(std::ceil(recuo - 0.5));
    const int largura = r.largura - 2 * margem;
    if (largura <= 0) continue;
    if (!faixas.empty() && faixas.back().x == r.x + margem && faixas.back().largura == largura &&
        faixas.back().y + faixas.back().altura == r.y + linha)
      ++faixas.back().altura;
    else
      faixas.push_back({r.x + margem, r.y + linha, largura, 1});
  }
  return faixas;
}

}  // namespace vozelo::plataforma
