/*
 * Feeds hand-built sample blocks to receber_amostras and checks what it leaves behind: mono
 * samples in a Captura and a loudness level in an atomic float. Each test owns its Captura and its
 * level, so state carries over only between calls inside one test, which the level and bad-sample
 * tests rely on. The integer conversions are checked directly through para_float and then once
 * more through the whole path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio/recepcao.hpp"

namespace vozelo::audio {
namespace {

using plataforma::BlocoDeAmostras;

// The return value is copied before the guard is destroyed, so the caller gets a snapshot taken
// under the lock.
std::vector<float> recebidas(Captura& c) {
  std::lock_guard t(c.trava);
  return c.amostras;
}

TEST(ReceberAmostras, BlocoEstereoDeCincoAmostras) {
  Captura c(48'000);
  std::atomic<float> nivel{0.0f};
  // Two channels are averaged per frame: (0.2 + 0.4) / 2 = 0.3 and (-0.6 + 0.2) / 2 = -0.2. The
  // fifth sample has no partner but is still divided by two, giving 0.4 rather than being dropped.
  const std::vector<float> bloco{0.2f, 0.4f, -0.6f, 0.2f, 0.8f};
  receber_amostras(c, nivel, 2, BlocoDeAmostras(std::span<const float>(bloco)));
  const auto mono = recebidas(c);
  ASSERT_EQ(mono.size(), 3u);
  EXPECT_FLOAT_EQ(mono[0], 0.3f);
  EXPECT_FLOAT_EQ(mono[1], -0.2f);
  EXPECT_FLOAT_EQ(mono[2], 0.4f);
}

TEST(ReceberAmostras, ZeroCanaisNadaFaz) {
  Captura c(48'000);
  // Starts away from zero so that an untouched level can be told from one reset to zero.
  std::atomic<float> nivel{0.5f};
  const std::vector<float> bloco{0.2f, 0.4f};
  receber_amostras(c, nivel, 0, BlocoDeAmostras(std::span<const float>(bloco)));
  EXPECT_TRUE(recebidas(c).empty());
  EXPECT_EQ(nivel.load(), 0.5f);
}

TEST(ReceberAmostras, ConversaoDosFormatosInteiros) {
  // Signed samples are divided by 32767, so the lowest one lands just below -1 (-32768 / 32767 =
  // -1.00003).
  EXPECT_NEAR(para_float(std::int16_t{-32768}), -1.00003f, 1e-5f);
  EXPECT_EQ(para_float(std::int16_t{32767}), 1.0f);
  EXPECT_EQ(para_float(std::uint16_t{0}), -1.0f);
  EXPECT_EQ(para_float(std::uint16_t{65535}), 1.0f);

  Captura c(16'000);
  std::atomic<float> nivel{0.0f};
  const std::vector<std::uint16_t> u{0, 65535};
  receber_amostras(c, nivel, 1, BlocoDeAmostras(std::span<const std::uint16_t>(u)));
  EXPECT_EQ(recebidas(c), (std::vector<float>{-1.0f, 1.0f}));
}

TEST(ReceberAmostras, NivelSobeDeUmaVezECaiAosPoucos) {
  Captura c(48'000);
  std::atomic<float> nivel{0.0f};
  const std::vector<float> alto(480, 0.1f);
  receber_amostras(c, nivel, 1, BlocoDeAmostras(std::span<const float>(alto)));
  // raw = (0.4 * 0.1 + 0.6 * 0.1) * 7 = 0.7; target = 0.7^0.65.
  const float subiu = nivel.load();
  EXPECT_NEAR(subiu, std::pow(0.7f, 0.65f), 1e-6f);

  const std::vector<float> silencio(480, 0.0f);
  receber_amostras(c, nivel, 1, BlocoDeAmostras(std::span<const float>(silencio)));
  // Silence has target 0, but one block only takes the level down to 80 % of its old value.
  EXPECT_FLOAT_EQ(nivel.load(), 0.8f * subiu);

  // 0.9 * 7 = 6.3 is far above the range, so the level is capped at exactly 1 and gets there in a
  // single block.
  const std::vector<float> saturado(480, 0.9f);
  receber_amostras(c, nivel, 1, BlocoDeAmostras(std::span<const float>(saturado)));
  EXPECT_EQ(nivel.load(), 1.0f);
}

TEST(ReceberAmostras, AmostraQueNaoEhNumeroNaoEstragaONivelNemOBuffer) {
  Captura c(48'000);
  std::atomic<float> nivel{0.0f};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> bloco{nan, 0.1f, -inf, 0.1f};
  receber_amostras(c, nivel, 1, BlocoDeAmostras(std::span<const float>(bloco)));
  // NaN is stored as 0 and minus infinity is limited to -1, while their neighbours stay as they
  // were.
  EXPECT_EQ(recebidas(c), (std::vector<float>{0.0f, 0.1f, -1.0f, 0.1f}));
  const float n = nivel.load();
  // Both comparisons are false for NaN, so this range check also catches a level that is not a
  // number.
  EXPECT_TRUE(n >= 0.0f && n <= 1.0f) << n;

  // A level that somehow went bad is replaced by the next block's target.
  nivel.store(nan);
  receber_amostras(c, nivel, 1, BlocoDeAmostras(std::span<const float>(bloco)));
  EXPECT_TRUE(nivel.load() >= 0.0f && nivel.load() <= 1.0f);
}

TEST(ReceberAmostras, NomesDosFormatos) {
  using F = plataforma::FormatoDeAmostra;
  EXPECT_EQ(nome_do_formato(F::I32), "I32");
  EXPECT_EQ(nome_do_formato(F::F64), "F64");
  EXPECT_EQ(nome_do_formato(F::U8), "U8");
}

}  // namespace
}  // namespace vozelo::audio
