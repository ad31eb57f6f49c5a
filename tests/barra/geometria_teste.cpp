// The bar's size and place: the anchors on a work area at a scale, the saturating products, and where a
// saved free position still counts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "barra/geometria.hpp"

namespace vozelo::barra {
namespace {

using plataforma::Monitor;
using plataforma::Posicao;
using plataforma::Retangulo;
using plataforma::Tamanho;

// The measures and positions stop at these limits where a product or sum would overflow 32 bits.
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
constexpr auto kMin = std::numeric_limits<std::int32_t>::min();

// The three numbers are width, height and margin, taken from 392, 112 and 10. Fractions are cut,
// not rounded: at 1.25 the margin of 12.5 becomes 12. A scale that is not a number gives zeros.
TEST(GeometriaDaBarra, Medidas) {
  struct Caso {
    double escala;
    MedidasDaBarra esperadas;
  } casos[] = {
      {1.0, {392, 112, 10}},
      {1.25, {490, 140, 12}},
      {1.5, {588, 168, 15}},
      {2.0, {784, 224, 20}},
      {std::nan(""), {0, 0, 0}},
      {1e300, {kMax, kMax, kMax}},
      {-1e300, {kMin, kMin, kMin}},
      {std::numeric_limits<double>::infinity(), {kMax, kMax, kMax}},
      {-0.01, {-3, -1, 0}},  // truncated toward zero
  };
  for (const auto& c : casos) EXPECT_EQ(medidas_da_barra(c.escala), c.esperadas) << c.escala;
}

TEST(GeometriaDaBarra, AncorasNaArea) {
  // At 1.25 the bar is 490 × 140 with a margin of 12, so bottom centre is x = (1920 - 490) / 2 =
  // 715 and y = 1040 - 140 - 12 = 888.
  const Monitor exemplo{{0, 0, 1920, 1040}, 1.25};
  // All measures are zero here, so the bar is a point: the middle of the bottom edge, or the exact
  // corner.
  const Monitor sem_escala{{0, 0, 1920, 1040}, std::nan("")};
  const Monitor impar{{0, 0, 1001, 700}, 1.5};
  // The half is taken before the origin is added: (1281 - 392) / 2 = 444, and -1280 + 444 = -836.
  // Halving after adding would truncate toward zero from the negative side and give -835.
  const Monitor a_esquerda{{-1280, 40, 1281, 760}, 1.0};
  const Monitor estreito{{0, 0, 391, 800}, 1.0};
  // The measures saturate at kMax. On the right, kMax - 100 + kMax - kMax - kMax is -100, which
  // fits, but the top sum, kMax - 100 + kMax, is held at kMax.
  const Monitor enorme{{kMax - 100, kMax - 100, kMax, kMax}, 1e12};
  struct Caso {
    const char* ancora;
    Monitor monitor;
    Posicao esperada;
  } casos[] = {
      {"rodape", exemplo, {715, 888}},
      {"topo", exemplo, {715, 12}},
      {"esquerda", exemplo, {12, 888}},
      {"direita", exemplo, {1418, 888}},
      {"topo-esquerda", exemplo, {12, 12}},
      {"topo-direita", exemplo, {1418, 12}},
      // Without a saved position, unknown ids, and ids that only look alike: bottom centre.
      {"livre", exemplo, {715, 888}},
      {"", exemplo, {715, 888}},
      {"Rodape", exemplo, {715, 888}},
      {" topo", exemplo, {715, 888}},
      {"TOPO-DIREITA", exemplo, {715, 888}},
      {"topo-direita ", exemplo, {715, 888}},
      {"rodape", sem_escala, {960, 1040}},
      {"topo-direita", sem_escala, {1920, 0}},
      // 1001 - 588 = 413: the centre truncates to 206.
      {"rodape", impar, {206, 517}},
      {"rodape", a_esquerda, {-836, 678}},
      // A work area narrower than the bar: -1 / 2 truncates toward zero, to 0.
      {"rodape", estreito, {0, 678}},
      {"topo-direita", enorme, {-100, kMax}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(posicao_na_area(c.ancora, c.monitor), c.esperada) << "\"" << c.ancora << "\"";
}

TEST(GeometriaDaBarra, PosicaoSalva) {
  // Only both coordinates at zero mean that nothing was saved; a single zero is a real position.
  EXPECT_EQ(posicao_salva(0, 0), std::nullopt);
  EXPECT_EQ(posicao_salva(0, 5), (Posicao{0, 5}));
  EXPECT_EQ(posicao_salva(-3, 0), (Posicao{-3, 0}));
}

TEST(GeometriaDaBarra, DestinoDaJanela) {
  const Monitor principal{{0, 0, 1920, 1040}, 1.25};
  // The second monitor lies to the left, so negative coordinates are ordinary positions there.
  const std::vector<Retangulo> dois{{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};
  // A saved place counts when the bar overlaps a monitor, even if its corner is outside: from
  // -1500 a width of 490 reaches -1010, past the edge at -1280. At x = 1920 it merely touches the
  // edge and falls back to the anchor place, which needs a main monitor. With no monitors known,
  // the saved place is kept.
  struct Caso {
    const char* nome;
    const char* ancora;
    std::optional<Posicao> salva;
    std::optional<Monitor> principal;
    std::vector<Retangulo> monitores;
    std::optional<Posicao> esperada;
  } casos[] = {
      {"livre salva", "livre", Posicao{0, 5}, principal, dois, Posicao{0, 5}},
      {"livre no outro monitor", "livre", Posicao{-1000, 300}, principal, dois, Posicao{-1000, 300}},
      {"livre sem monitor principal", "livre", Posicao{40, 50}, std::nullopt, dois, Posicao{40, 50}},
      {"livre fora de todo monitor", "livre", Posicao{5000, 5000}, principal, dois, Posicao{715, 888}},
      {"livre logo além da borda", "livre", Posicao{1920, 10}, principal, dois, Posicao{715, 888}},
      {"livre fora e sem principal", "livre", Posicao{5000, 5000}, std::nullopt, dois, std::nullopt},
      {"monitores desconhecidos", "livre", Posicao{5000, 5000}, principal, {}, Posicao{5000, 5000}},
      {"livre sem posição", "livre", std::nullopt, principal, dois, Posicao{715, 888}},
      {"âncora ignora a posição salva", "topo", Posicao{40, 50}, principal, dois, Posicao{715, 12}},
      {"sem monitor principal", "rodape", std::nullopt, std::nullopt, dois, std::nullopt},
      // The bar is 490 × 140 at 1.25: where only part of it would show, it is pulled whole onto that monitor.
      {"livre meio fora embaixo à direita", "livre", Posicao{1800, 1000}, principal, dois, Posicao{1430, 940}},
      {"livre meio fora à esquerda", "livre", Posicao{-1500, 300}, principal, dois, Posicao{-1280, 300}},
      {"livre acima da tela", "livre", Posicao{100, -60}, principal, dois, Posicao{100, 0}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(destino_da_barra(c.ancora, c.salva, c.principal, c.monitores), c.esperada) << c.nome;
}

TEST(GeometriaDaBarra, DentroDeUmMonitor) {
  const std::vector<Retangulo> dois{{0, 0, 1280, 800}, {1280, 0, 1920, 1080}};
  const Tamanho barra{392, 112};
  // The monitor holding the larger part of the bar wins. At 1100 the first has 180 × 100 and the
  // second 212 × 112, so x moves to 1280. At 1000 it is 280 × 100 against 112 × 112, so the bar
  // goes back to 1280 - 392 = 888. With no overlap, the nearest monitor takes it.
  struct Caso {
    const char* nome;
    Posicao p;
    Posicao esperada;
  } casos[] = {
      {"inteira num monitor", {100, 100}, {100, 100}},
      {"na divisa, mais no segundo", {1100, 700}, {1280, 700}},
      {"na divisa, mais no primeiro", {1000, 700}, {888, 688}},
      {"fora de todos, perto do segundo", {3500, 2000}, {2808, 968}},
      {"fora de todos, perto do primeiro", {-900, -900}, {0, 0}},
  };
  for (const auto& c : casos) EXPECT_EQ(dentro_de_um_monitor(c.p, barra, dois), c.esperada) << c.nome;
  EXPECT_EQ(dentro_de_um_monitor({-900, 5}, barra, {}), (Posicao{-900, 5})) << "sem monitores conhecidos";
  // A bar that cannot fit is aligned with the monitor's top left corner.
  EXPECT_EQ(dentro_de_um_monitor({50, 50}, Tamanho{2000, 900}, dois), (Posicao{0, 0})) << "maior que o monitor";
}

}  // namespace
}  // namespace vozelo::barra
