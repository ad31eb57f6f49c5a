// A resizable window's size on its monitor: the page's wanted size where it fits, otherwise what the work
// area leaves at the monitor's scale (the frame's room taken off), its smallest size never above that.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "plataforma/tamanho_na_tela.hpp"

namespace vozelo::plataforma {

// GoogleTest finds this by the argument's namespace, so it stays outside the unnamed one below; a
// failure then reads like "980x592 (min 720x560)".
void PrintTo(const TamanhoNaTela& t, std::ostream* os) {
  *os << t.inicial.largura << "x" << t.inicial.altura << " (min " << t.minimo.largura << "x" << t.minimo.altura << ")";
}

namespace {

// The frame's room, 16 by 48, grows with the scale before it is taken off, and the result is
// rounded down. At scale 2, 1280x800 leaves (1280 - 32) / 2 = 624 by (800 - 96) / 2 = 352, below
// even the wanted minimum, so both sizes become that.
TEST(TamanhoNaTelaTeste, OPainelEmCadaEscalaDaAreaDeTrabalho) {
  constexpr Tamanho kPainel{980, 700}, kMinimo{720, 560};
  // Comparisons with NaN are false, so a check like `<= 0` alone would let it through to the
  // division.
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Caso {
    const char* nome;
    std::optional<Monitor> monitor;
    TamanhoNaTela esperado;
  };
  const Caso casos[] = {
      {"no monitor known", std::nullopt, {{980, 700}, {720, 560}}},
      {"1280x800 at 96 dpi: as wanted", Monitor{{0, 0, 1280, 800}, 1.0}, {{980, 700}, {720, 560}}},
      // (800 - 48 × 1.25) / 1.25 = 592
      {"1280x800 at 120 dpi: shorter", Monitor{{0, 0, 1280, 800}, 1.25}, {{980, 592}, {720, 560}}},
      // (1280 - 24) / 1.5 = 837.3, (800 - 72) / 1.5 = 485.3: the smallest height is what is left
      {"1280x800 at 144 dpi: the whole work area", Monitor{{0, 0, 1280, 800}, 1.5}, {{837, 485}, {720, 485}}},
      {"a panel takes 32 px off the top", Monitor{{0, 32, 1280, 768}, 1.5}, {{837, 464}, {720, 464}}},
      {"1920x1080 at 144 dpi", Monitor{{0, 0, 1920, 1080}, 1.5}, {{980, 672}, {720, 560}}},
      {"2560x1600 at GDK_SCALE=2", Monitor{{0, 0, 2560, 1600}, 2.0}, {{980, 700}, {720, 560}}},
      {"1280x800 at GDK_SCALE=2", Monitor{{0, 0, 1280, 800}, 2.0}, {{624, 352}, {624, 352}}},
      {"a second monitor to the right", Monitor{{1280, 0, 1366, 768}, 1.0}, {{980, 700}, {720, 560}}},
      {"a scale that is no number is the plain one", Monitor{{0, 0, 1280, 800}, kNan}, {{980, 700}, {720, 560}}},
      {"no scale is the plain one", Monitor{{0, 0, 1280, 800}, 0.0}, {{980, 700}, {720, 560}}},
      {"an empty work area is none", Monitor{{0, 0, 0, 0}, 1.0}, {{980, 700}, {720, 560}}},
      {"a work area smaller than the frame leaves one pixel", Monitor{{0, 0, 10, 10}, 1.0}, {{1, 1}, {1, 1}}},
  };
  for (const auto& c : casos) EXPECT_EQ(tamanho_na_tela(kPainel, kMinimo, c.monitor), c.esperado) << c.nome;
}

// The minimum is capped by the initial size, not just by the screen: 500x600 comes down to the
// wanted 400x520 although the monitor has room for more.
TEST(TamanhoNaTelaTeste, UmMinimoAcimaDoDesejadoEODesejado) {
  EXPECT_EQ(tamanho_na_tela({400, 520}, {500, 600}, Monitor{{0, 0, 1280, 800}, 1.0}),
            (TamanhoNaTela{{400, 520}, {400, 520}}));
  // Only the height is cut here, to 485; the 300x340 minimum still fits below it and stays as
  // given.
  EXPECT_EQ(tamanho_na_tela({400, 520}, {300, 340}, Monitor{{0, 0, 1280, 800}, 1.5}),
            (TamanhoNaTela{{400, 485}, {300, 340}}));
}

}  // namespace
}  // namespace vozelo::plataforma
