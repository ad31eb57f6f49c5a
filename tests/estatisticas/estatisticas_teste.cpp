/*
 * Checks how registrar_ditado folds each dictation into an Estatisticas (totals, today's counters,
 * the streak, the per-day list and the hour histogram) and how those numbers are derived, stored
 * and read back. Times are plain epoch seconds passed in by the test, so the day boundaries are
 * exact and no clock is involved. The later tests go through a file in a temporary folder, then
 * through the in-memory GuardaDeEstatisticas when that folder cannot be written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "apoio/pasta_temporaria.hpp"
#include "base/arquivo.hpp"
#include "estatisticas/comandos.hpp"
#include "estatisticas/estatisticas.hpp"

namespace vozelo::estatisticas {
namespace {

namespace json = base::json;

// Second 0 is 21:00 of the day before at UTC-3, so the day must round down: -10800 / 86400 has to
// give -1, where C++ integer division would give 0.
TEST(Estatisticas, DiaEHoraEmUtcMenos3) {
  Estatisticas e;
  registrar_ditado(e, "oi", 1.0f, 10, 0);
  EXPECT_EQ(e.dia, -1);
  EXPECT_EQ(e.horas[21], 1u);
  EXPECT_EQ(e.dias, (std::vector<Dia>{{-1, 1, 1, 1.0}}));
}

// Here d is 19999, and t + 1 is the first second of day 20000. The non-breaking space separates
// words, so the second text counts two.
TEST(Estatisticas, UltimoSegundoDoDiaEMeiaNoite) {
  const std::int64_t t = 10800 + 86400 * 20000 - 1;  // 23:59:59 at UTC-3
  const std::int64_t d = (t - 10800) / 86400;
  Estatisticas e;
  registrar_ditado(e, "oi tudo bem", 2.5f, 100, t);
  EXPECT_EQ(e.dia, d);
  EXPECT_EQ(e.dias_seguidos, 1u);
  EXPECT_EQ(e.ditados_hoje, 1u);
  EXPECT_EQ(e.palavras_hoje, 3u);
  EXPECT_EQ(e.horas[23], 1u);
  EXPECT_EQ(e.dias, (std::vector<Dia>{{d, 1, 3, 2.5}}));
  registrar_ditado(e, " mais\u00A0duas ", 1.0f, 50, t + 1);
  EXPECT_EQ(e.dia, d + 1);
  EXPECT_EQ(e.dias_seguidos, 2u);
  EXPECT_EQ(e.ditados_hoje, 1u);
  EXPECT_EQ(e.palavras_hoje, 2u);
  EXPECT_EQ(e.horas[0], 1u);
  EXPECT_EQ(e.dias.back(), (Dia{d + 1, 1, 2, 1.0}));
  registrar_ditado(e, "", 1.0f, 50, t + 2);  // same day
  EXPECT_EQ(e.ditados_hoje, 2u);
  EXPECT_EQ(e.dias.back(), (Dia{d + 1, 2, 2, 2.0}));
  registrar_ditado(e, "x", 1.0f, 0, t + 1 + 2 * 86400);  // two days later
  EXPECT_EQ(e.dias_seguidos, 1u);
  // Going back breaks the streak too, and the last entry of dias follows the latest dictation, not
  // the greatest day. Totals never go back: 3 + 2 + 0 + 1 + 1 = 7 words.
  registrar_ditado(e, "x", 1.0f, 0, t);  // the clock went back
  EXPECT_EQ(e.dias_seguidos, 1u);
  EXPECT_EQ(e.dias.back().dia, d);
  EXPECT_EQ(e.ditados, 5u);
  EXPECT_EQ(e.palavras, 7u);
  EXPECT_EQ(e.ms_ciclo, 200u);
}

// A negative, NaN or infinite duration adds no seconds, but the dictation and its two words still
// count.
TEST(Estatisticas, DuracaoInvalidaNaoSomaSegundos) {
  Estatisticas e;
  for (float s : {-1.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) registrar_ditado(e, "a b", s, 1, 0);
  EXPECT_EQ(e.segundos_falados, 0.0);
  EXPECT_EQ(e.ditados, 3u);
  EXPECT_EQ(e.palavras, 6u);
}

// Each k lands on midnight of day k at UTC-3. Of 91 days the list keeps the last 90, dropping day
// 1, while the streak is counted apart and reaches 91.
TEST(Estatisticas, NoventaDias) {
  Estatisticas e;
  for (int k = 1; k <= 91; ++k) registrar_ditado(e, "a", 1.0f, 0, 10800 + 86400 * static_cast<std::int64_t>(k));
  ASSERT_EQ(e.dias.size(), 90u);
  EXPECT_EQ(e.dias.front().dia, 2);
  EXPECT_EQ(e.dias.back().dia, 91);
  EXPECT_EQ(e.dias_seguidos, 91u);
}

TEST(Estatisticas, NumerosDerivados) {
  Estatisticas e;
  e.ditados = 10;
  e.palavras = 400;
  e.ms_ciclo = 60000;
  e.segundos_falados = 120.0;
  const json::Valor v = json::para_valor(estatisticas_lidas(e));
  EXPECT_EQ(*v.membro("media_ms"), json::Valor(6000));
  // 400 words at 40 a minute take 600 s to type; less 120 s spoken and 60 s of ms_ciclo, that
  // leaves 420.
  EXPECT_EQ(*v.membro("segundos_economizados"), json::Valor(420.0));
  EXPECT_EQ(*v.membro("palavras_por_minuto"), json::Valor(200.0));
  EXPECT_EQ(*v.membro("ppm_teclado"), json::Valor(40.0));

  // With no dictations the averages must come out as 0 instead of dividing by zero.
  const json::Valor zero = json::para_valor(estatisticas_lidas(Estatisticas{}));
  EXPECT_EQ(json::compacto(zero),
            R"({"ditados":0,"palavras":0,"segundos_falados":0.0,"ms_ciclo":0,"dia":0,"ditados_hoje":0,)"
            R"("palavras_hoje":0,"dias_seguidos":0,"dias":[],"horas":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],)"
            R"("segundos_economizados":0.0,"media_ms":0,"palavras_por_minuto":0.0,"ppm_teclado":40.0})");
}

TEST(Estatisticas, Arquivo) {
  teste::PastaTemporaria pasta;
  const auto dados = pasta / "dados";
  // Missing fields take their defaults, and a leading BOM or an integer for a decimal field is
  // accepted. The rejected cases are 23 hours instead of 24, a negative or fractional count, and a
  // repeated key.
  const std::pair<const char*, std::uint64_t> casos[] = {
      {R"({"ditados":7})", 7},
      {"\xEF\xBB\xBF{\"ditados\":8,\"segundos_falados\":3}", 8},
      {R"({"ditados":7,"horas":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})", 0},
      {R"({"ditados":-1})", 0},
      {R"({"ditados":1.5})", 0},
      {R"({"ditados":1,"ditados":2})", 0},
  };
  for (const auto& [conteudo, ditados] : casos) {
    pasta.escrever(dados / "estatisticas.json", conteudo);
    const Estatisticas e = carregar_estatisticas(dados);
    EXPECT_EQ(e.ditados, ditados) << conteudo;
    // One bad field discards the whole file: the case with 23 hours loses its valid 7 as well.
    if (ditados == 0) {
      EXPECT_EQ(e, Estatisticas{}) << conteudo;
    }
  }
  Estatisticas e;
  registrar_ditado(e, "oi", 2.5f, 7, 1700000000);
  ASSERT_TRUE(gravar_estatisticas(dados, e));
  EXPECT_EQ(carregar_estatisticas(dados), e);
  // Saving also leaves an identical copy in the Vozelo folder beside the data folder.
  EXPECT_EQ(pasta.ler(pasta / "Vozelo" / "estatisticas.json"), pasta.ler(dados / "estatisticas.json"));
  EXPECT_NE(pasta.ler(dados / "estatisticas.json").find("\"segundos_falados\": 2.5,"), std::string::npos);
  EXPECT_FALSE(base::existe(dados / "sincronia.json"));
}

// The data folder's parent is a regular file, so the folder cannot be created. The count must
// survive in memory all the same.
TEST(Estatisticas, ContarDitadoComPastaSemEscritaFicaNaMemoria) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "arquivo", "x");
  GuardaDeEstatisticas guarda;
  contar_ditado(pasta / "arquivo" / "dados", guarda, "uma frase", 1.0f, 10, 1700000000);
  EXPECT_EQ(guarda.copia().ditados, 1u);
  EXPECT_EQ(*ler_estatisticas(guarda).value().membro("palavras"), json::Valor(2));
}

}  // namespace
}  // namespace vozelo::estatisticas
