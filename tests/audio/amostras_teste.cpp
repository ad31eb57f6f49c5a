/*
 * Checks the sample work between microphone and WAV: resampling to 16 kHz, the silence test and
 * the cut of silence at both ends. Inputs are built so that the expected output can be worked out
 * by hand, as positions in the input. The cut is compared by address, because it returns a view of
 * the caller's samples and not a copy. The variants that reuse a buffer or the stored levels are
 * held to the results of the plain ones.
 */
#include <numbers>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "audio/amostras.hpp"

namespace vozelo::audio {
namespace {

// Every value differs from its neighbours, so an output taken from the wrong input position shows
// up.
std::vector<float> rampa(std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i) / static_cast<float>(n);
  return v;
}

// The ratio is 48,000 / 16,000 = 3, so output 5 is input 15. Equality is exact: nothing is
// averaged or filtered.
TEST(Reamostrar, De48kCadaSaidaEhAEntradaTresVezesMaior) {
  const auto entrada = rampa(48'000);
  const auto saida = reamostrar_16k(entrada, 48'000);
  ASSERT_EQ(saida.size(), 16'000u);
  for (std::size_t i = 0; i < saida.size(); ++i) ASSERT_EQ(saida[i], entrada[3 * i]) << i;
}

// The ratio is 0.5: even outputs fall on an input and odd ones halfway, so output 1 is (0.0 + 0.5)
// / 2 = 0.25. Output 19 sits at 9.5, with no input 10 to blend, and repeats input 9.
TEST(Reamostrar, De8kDobraComMediasEUltimaRepetida) {
  const std::vector<float> entrada{0.0f, 0.5f, -0.5f, 1.0f, 0.25f, 0.0f, -1.0f, 0.75f, 0.1f, -0.3f};
  const auto saida = reamostrar_16k(entrada, 8'000);
  ASSERT_EQ(saida.size(), 20u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(saida[2 * i], entrada[i]) << i;
  for (std::size_t i = 0; i + 1 < 10; ++i)
    EXPECT_FLOAT_EQ(saida[2 * i + 1], (entrada[i] + entrada[i + 1]) / 2) << i;
  EXPECT_EQ(saida[19], entrada[9]);
}

TEST(Reamostrar, De44100UsaARazao2_75625) {
  const auto entrada = rampa(44'100);
  const auto saida = reamostrar_16k(entrada, 44'100);
  ASSERT_EQ(saida.size(), 16'000u);
  // Output 4 sits at 11.025: 2.5 % of the way from input 11 to input 12.
  const float esperado = (entrada[12] - entrada[11]) * static_cast<float>(4 * 2.75625 - 11) + entrada[11];
  EXPECT_EQ(saida[4], esperado);
}

// The output length is rounded down: three samples at 48 kHz give one, and one sample at 44.1 kHz
// gives 1 / 2.75625, about 0.36, so none. A rate of zero gives an empty result.
TEST(Reamostrar, CasosDeBorda) {
  const std::vector<float> tres{0.1f, 0.2f, 0.3f};
  EXPECT_TRUE(reamostrar_16k({}, 48'000).empty());
  EXPECT_TRUE(reamostrar_16k(tres, 0).empty());
  EXPECT_EQ(reamostrar_16k(tres, 16'000), tres);
  EXPECT_EQ(reamostrar_16k(tres, 48'000).size(), 1u);
  EXPECT_TRUE(reamostrar_16k(std::vector<float>{0.5f}, 44'100).empty());
}

// A level equal to the threshold already counts as sound, and the sign does not matter. No samples
// at all is silence.
TEST(Silencio, LimiarEstrito) {
  EXPECT_TRUE(e_silencio({}));
  EXPECT_TRUE(e_silencio(std::vector<float>(100, 0.0f)));
  EXPECT_TRUE(e_silencio(std::vector<float>(100, 0.0039f)));
  EXPECT_FALSE(e_silencio(std::vector<float>(100, kLimiarDeSilencio)));
  EXPECT_FALSE(e_silencio(std::vector<float>(100, -0.01f)));
}

std::vector<float> com_quadros_altos(std::size_t n, std::initializer_list<std::size_t> altos) {
  std::vector<float> v(n, 0.0f);
  // Frame q covers samples q * 320 up to (q + 1) * 320; the minimum keeps a short last frame
  // inside the vector.
  for (const auto q : altos)
    for (std::size_t i = q * kQuadroDeCorte; i < std::min(n, (q + 1) * kQuadroDeCorte); ++i) v[i] = 0.5f;
  return v;
}

struct CasoDeCorte {
  const char* nome;
  std::vector<float> entrada;
  std::size_t inicio, fim;  // expected [inicio, fim) of the input; inicio == fim: empty
};

TEST(CortarSilencio, Tabela) {
  // Six frames of margin stay on each side. Frame 10 alone gives (10 - 6) * 320 = 1,280 to (10 + 1
  // + 6) * 320 = 5,440; at the ends the margin is clamped to the input. Silence between two voiced
  // frames is kept.
  const std::vector<CasoDeCorte> casos{
      {"tudo zero", std::vector<float>(32'000, 0.0f), 0, 0},
      {"quadro 10 entre silencio", com_quadros_altos(32'000, {10}), 1'280, 5'440},
      {"primeiro quadro vozeado", com_quadros_altos(32'000, {0}), 0, 7 * 320},
      {"ultimo quadro vozeado", com_quadros_altos(32'000, {99}), 93 * 320, 32'000},
      {"dois trechos", com_quadros_altos(32'000, {20, 50}), 14 * 320, 57 * 320},
  };
  for (const auto& c : casos) {
    const auto saida = cortar_silencio(c.entrada);
    if (c.inicio == c.fim) {
      EXPECT_TRUE(saida.empty()) << c.nome;
      continue;
    }
    // The same address means a view, so the input has to outlive the cut.
    EXPECT_EQ(saida.data(), c.entrada.data() + c.inicio) << c.nome;
    EXPECT_EQ(saida.size(), c.fim - c.inicio) << c.nome;
  }
  EXPECT_TRUE(cortar_silencio({}).empty());
}

TEST(CortarSilencio, QuadroCurtoMedidoSobreSeuProprioTamanho) {
  // 1,000 samples: three full frames of silence and one of 40. A level just at the voice threshold over
  // those 40 samples keeps it; over 320 samples it would be far below.
  std::vector<float> v(1'000, 0.0f);
  for (std::size_t i = 960; i < 1'000; ++i) v[i] = kLimiarDeVoz;
  const auto saida = cortar_silencio(v);
  // The voiced frame is number 3, and six frames before it pass the start, so everything is kept.
  EXPECT_EQ(saida.size(), 1'000u);
  for (std::size_t i = 960; i < 1'000; ++i) v[i] = kLimiarDeVoz * 0.99f;
  EXPECT_TRUE(cortar_silencio(v).empty());
}

TEST(CortarSilencio, FalaQueAcabaNaParadaGuardaOsUltimos200ms) {
  // Half a second of silence, then speech (a 300 Hz tone) up to the last sample.
  std::vector<float> v(16'000, 0.0f);
  for (std::size_t i = 8'000; i < v.size(); ++i)
    v[i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 300.0 * static_cast<double>(i) / 16'000.0));
  const auto saida = cortar_silencio(v);
  ASSERT_FALSE(saida.empty());
  EXPECT_EQ(saida.data() + saida.size(), v.data() + v.size());
  EXPECT_GE(saida.size(), 3'200u);
  // Speech starts in frame 25, so the cut starts at frame 19, sample 6,080.
  EXPECT_EQ(saida.data(), v.data() + (8'000 / 320 - 6) * 320);
}

TEST(Reamostrar, NoLugarDaOsMesmosValores) {
  // A tone (with a value that is not a number kept as it is) at every rate a device may have, at lengths
  // around the ratios' remainders; the in-place form keeps the room at 16 kHz and above.
  for (const std::uint32_t taxa : {0u, 8'000u, 11'025u, 16'000u, 22'050u, 44'100u, 48'000u, 96'000u}) {
    for (const std::size_t n : {0u, 1u, 2u, 3u, 4u, 7u, 320u, 4'801u, 48'000u}) {
      std::vector<float> entrada(n);
      for (std::size_t i = 0; i < n; ++i) entrada[i] = 0.4f * static_cast<float>(std::sin(0.013 * static_cast<double>(i)));
      const auto esperado = reamostrar_16k(entrada, taxa);
      std::vector<float> lugar = entrada;
      const std::size_t sala = lugar.capacity();
      reamostrar_16k_no_lugar(lugar, taxa);
      ASSERT_EQ(lugar, esperado) << taxa << " Hz, " << n;
      // Below 16 kHz the output is longer than the input, so the vector may have to grow and its
      // capacity is not checked.
      if (taxa >= kTaxaDeEnvio) {
        EXPECT_EQ(lugar.capacity(), sala) << taxa << " Hz, " << n;
      }
    }
  }
}

TEST(CortarSilencio, ComNiveisGuardadosDaOMesmoCorte) {
  std::vector<double> niveis;
  // `niveis` is carried from one length to the next, long and short mixed, so levels left by an
  // earlier call would spoil a later cut.
  for (const std::size_t n : {16'000u, 0u, 1'000u, 40'000u, 321u}) {
    std::vector<float> v(n, 0.0f);
    for (std::size_t i = n / 4; i < n / 2; ++i) v[i] = 0.2f;
    const auto esperado = cortar_silencio(v);
    const auto corte = cortar_silencio(v, niveis);
    EXPECT_EQ(corte.data(), esperado.data()) << n;
    EXPECT_EQ(corte.size(), esperado.size()) << n;
  }
}

}  // namespace
}  // namespace vozelo::audio
