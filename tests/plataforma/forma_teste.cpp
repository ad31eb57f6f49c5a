// The rows of a painted shape: rounded corners cut by pixel centres, rows of one width joined, offsets kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plataforma/forma.hpp"

namespace vozelo::plataforma {
namespace {

using Faixas = std::vector<Retangulo>;

TEST(FormaTeste, FaixasDeFormasPequenas) {
  struct Caso {
    const char* nome;
    FormaPintada forma;
    Faixas faixas;
  };
  const Caso casos[] = {
      {"empty", {{5, 5, 0, 30}, 4}, {}},
      {"square corners", {{10, 20, 30, 8}, 0}, {{10, 20, 30, 8}}},
      {"a 4 px circle", {{0, 0, 4, 4}, 2}, {{1, 0, 2, 1}, {0, 1, 4, 2}, {1, 3, 2, 1}}},
      {"a radius past half the side is half the side", {{7, -3, 4, 4}, 100}, {{8, -3, 2, 1}, {7, -2, 4, 2}, {8, 0, 2, 1}}},
      {"a negative radius is none", {{0, 0, 3, 2}, -5}, {{0, 0, 3, 2}}},
  };
  for (const auto& c : casos) EXPECT_EQ(faixas_da_forma(c.forma), c.faixas) << c.nome;
}

// Every pixel of the pill the bar paints is in the rows exactly when its centre lies within the rounded
// rectangle (measured from the nearest corner's centre), and no row leaves the rectangle.
TEST(FormaTeste, CadaPixelPeloSeuCentro) {
  for (const FormaPintada f : {FormaPintada{{98, 38, 196, 36}, 18}, FormaPintada{{178, 38, 36, 36}, 18},
                               FormaPintada{{0, 0, 61, 23}, 7}}) {
    const auto faixas = faixas_da_forma(f);
    const auto& r = f.retangulo;
    const double raio = std::min({static_cast<double>(f.raio), r.largura / 2.0, r.altura / 2.0});
    for (int y = r.y - 1; y <= r.y + r.altura; ++y)
      for (int x = r.x - 1; x <= r.x + r.largura; ++x) {
        const double cx = x + 0.5 - r.x, cy = y + 0.5 - r.y;
        const double dx = std::max({raio - cx, cx - (r.largura - raio), 0.0});
        const double dy = std::max({raio - cy, cy - (r.altura - raio), 0.0});
        const bool dentro = cx > 0 && cy > 0 && cx < r.largura && cy < r.altura && dx * dx + dy * dy <= raio * raio;
        const bool nas_faixas = std::any_of(faixas.begin(), faixas.end(), [&](const Retangulo& q) {
          return x >= q.x && x < q.x + q.largura && y >= q.y && y < q.y + q.altura;
        });
        EXPECT_EQ(nas_faixas, dentro) << x << "," << y << " of " << r.largura << "x" << r.altura;
      }
  }
}

}  // namespace
}  // namespace vozelo::plataforma
