/*
 * Checks the texts and JSON readers around the weekly quota, the server's refusals and the release
 * notes. The quota messages depend on a reason, a renewal timestamp and a "now" passed in, so a
 * helper builds timestamps at a chosen distance from one fixed instant and returns the finished
 * sentence. The reader tests feed small JSON bodies through the parsers and compare what is
 * accepted, refused and written back. No state is shared between tests, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "nuvem/cota.hpp"
#include "nuvem/novidades.hpp"
#include "nuvem/pedido.hpp"

namespace vozelo::nuvem {
namespace {

// 2025-06-15T15:06:40Z. A fixed instant keeps the expected phrases independent of the real clock.
constexpr std::int64_t kAgora = 1'750'000'000'000;  // ms

// Returns the exhausted-quota message for a renewal the given number of seconds after kAgora,
// negative for one already past. The date is worked out by hand, so the expected timestamp does
// not lean on the date code under test.
std::string com_renovacao_em(std::int64_t segundos_a_frente, std::optional<std::string> motivo = {}) {
  Cota q;
  q.motivo = std::move(motivo);
  // Written as UTC with a fraction, so the sub-second part of "now" matters too.
  const std::int64_t alvo_ms = kAgora + segundos_a_frente * 1000;
  const std::int64_t s = alvo_ms / 1000;
  const std::int64_t dias = s / 86400, resto = s % 86400;
  // civil from days (1970-based)
  std::int64_t z = dias + 719468;
  // An era is 400 Gregorian years, 146,097 days, and the shift above moves day zero to 1 March of
  // year 0. For kAgora, 20,254 days become 739,722: era 5, day 9,237 of it, year 25, hence 2025.
  // Plain division suffices because the shifted count is positive here.
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  // Days are counted from 1 March, which puts the leap day at the end of the year. For kAgora this
  // gives 106, then month index 3 and day 15, that is 15 June.
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // Index 0 is March, so 10 and 11 are January and February, which belong to the next civil year;
  // the line below adds that year.
  const std::int64_t m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
  q.reinicia_em = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", y, m, d, resto / 3600, resto % 3600 / 60,
                              resto % 60, alvo_ms % 1000);
  return mensagem_de_cota_estourada(q, kAgora);
}

// The time left is cut down, not rounded: 3 h 59 min reads "em 3h" and 47 h 59 min "em 1d 23h".
// Under an hour it is "em minutos", a zero hour part is dropped after the days, and zero or a past
// date gives "já já".
TEST(MensagemDeCota, FrasesDeRenovacao) {
  const struct {
    std::int64_t s;
    const char* frase;
  } casos[] = {
      {30 * 60, "em minutos"},       {1, "em minutos"},           {3 * 3600 + 59 * 60, "em 3h"},
      {3600, "em 1h"},               {24 * 3600, "em 1 dia"},     {24 * 3600 + 30 * 60, "em 1 dia"},
      {25 * 3600, "em 1d 1h"},       {47 * 3600 + 59 * 60, "em 1d 23h"}, {48 * 3600, "em 2 dias"},
      {48 * 3600 + 10 * 60, "em 2 dias"}, {50 * 3600, "em 2d 2h"}, {0, "já já"},
      {-3600, "já já"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(com_renovacao_em(c.s), std::string("Suas palavras da semana acabaram 😕 Renova ") + c.frase) << c.s;
}

// Half a second ahead counts as no time left, while a full second in the table above already reads
// "em minutos".
TEST(MensagemDeCota, MenosDeUmSegundoAFrenteEJaJa) {
  Cota q;
  q.reinicia_em = "2025-06-15T15:06:40.500Z";  // kAgora + 0.5 s
  EXPECT_EQ(mensagem_de_cota_estourada(q, kAgora), "Suas palavras da semana acabaram 😕 Renova já já");
}

// The reason picks the first half of the sentence. Unknown reasons fall back to the words phrase,
// and the match is case-sensitive, so "Teto_audio" does too.
TEST(MensagemDeCota, TextoDoLimitePeloMotivo) {
  EXPECT_EQ(com_renovacao_em(50 * 3600, "teto_audio"), "Seu tempo de áudio da semana acabou 😕 Renova em 2d 2h");
  EXPECT_EQ(com_renovacao_em(60, "teto_ditados"), "Seus ditados da semana acabaram 😕 Renova em minutos");
  EXPECT_EQ(com_renovacao_em(60, "outro"), "Suas palavras da semana acabaram 😕 Renova em minutos");
  EXPECT_EQ(com_renovacao_em(60, "Teto_audio"), "Suas palavras da semana acabaram 😕 Renova em minutos");
}

// A space instead of "T" is accepted, but "+00" without minutes is not. An unreadable, impossible
// or absent date just drops the renewal part. The -03:00 form is the same instant as 15:06:40 UTC,
// so it also gives two days.
TEST(MensagemDeCota, DataComEspacoEDeslocamentoCompletoSoNaSegundaLeitura) {
  Cota q;
  q.reinicia_em = "2025-06-17 15:06:40+00:00";  // 48 h after kAgora
  EXPECT_EQ(mensagem_de_cota_estourada(q, kAgora), "Suas palavras da semana acabaram 😕 Renova em 2 dias");
  q.reinicia_em = "2025-06-17 15:06:40+00";
  EXPECT_EQ(mensagem_de_cota_estourada(q, kAgora), "Suas palavras da semana acabaram 😕");
  q.reinicia_em = "2025-06-17T12:06:40-03:00";
  EXPECT_EQ(mensagem_de_cota_estourada(q, kAgora), "Suas palavras da semana acabaram 😕 Renova em 2 dias");
  q.reinicia_em.reset();
  EXPECT_EQ(mensagem_de_cota_estourada(q, kAgora), "Suas palavras da semana acabaram 😕");
  q.reinicia_em = "2025-02-30T00:00:00Z";
  EXPECT_EQ(mensagem_de_cota_estourada(q, kAgora), "Suas palavras da semana acabaram 😕");
}

// The count used and the blocked flag are required; the ceiling may be null, but the two optional
// flags may only be absent or boolean. Unknown keys pass, while repeated keys, the array form and
// non-integer spellings fail, even 2e3, which equals 2000.
TEST(Cota, LeituraEstrita) {
  const struct {
    const char* json;
    bool legivel;
  } casos[] = {
      {R"({"usadas":5,"proximo_bloqueado":false})", true},
      {R"({"usadas":5,"proximo_bloqueado":false,"teto":null,"extra":[1]})", true},
      {R"({"proximo_bloqueado":false})", false},
      {R"({"usadas":5})", false},
      {R"({"usadas":null,"proximo_bloqueado":false})", false},
      {R"({"usadas":5,"proximo_bloqueado":false,"sem_limpeza":null})", false},
      {R"({"usadas":5,"proximo_bloqueado":false,"teto":2000.5})", false},
      {R"({"usadas":5,"proximo_bloqueado":false,"teto":2e3})", false},
      {R"({"usadas":5,"usadas":6,"proximo_bloqueado":false})", false},
      {R"([5,false])", false},
      {R"({"usadas":5,"proximo_bloqueado":false,"admin":true})", true},
      {R"({"usadas":5,"proximo_bloqueado":false,"admin":null})", false},
      {R"({"usadas":5,"proximo_bloqueado":false,"admin":1})", false},
  };
  for (const auto& c : casos) {
    auto v = base::json::ler(c.json);
    // A body that is not JSON at all would also count as unreadable, and the test on v keeps it
    // from being dereferenced then.
    const bool legivel = v && ler_cota(*v).has_value();
    EXPECT_EQ(legivel, c.legivel) << c.json;
  }
  auto q = ler_cota(*base::json::ler(R"({"usadas":5,"proximo_bloqueado":true})"));
  EXPECT_FALSE(q->sem_limpeza);
  EXPECT_FALSE(q->admin);
  EXPECT_TRUE(ler_cota(*base::json::ler(R"({"usadas":5,"proximo_bloqueado":true,"admin":true})"))->admin);
  EXPECT_EQ(base::json::texto_compacto(*q),
            R"({"teto":null,"usadas":5,"restantes":null,"reinicia_em":null,"aviso":null,"motivo":null,"proximo_bloqueado":true,"sem_limpeza":false,"teto_duro":null,"admin":false})");
}

// 599 has no registered phrase, so a placeholder takes its place and the message keeps its shape.
TEST(Status, FraseConhecidaOuDesconhecida) {
  EXPECT_EQ(recusa_do_servidor(500), "o servidor recusou (500 Internal Server Error)");
  EXPECT_EQ(recusa_do_servidor(599), "o servidor recusou (599 <unknown status code>)");
  EXPECT_EQ(status_com_frase(404), "404 Not Found");
}

// One bad note refuses the whole list, so a valid first note does not survive a second one lacking
// its date. The positional array form is read too, with exactly three entries per note and nothing
// after the list.
TEST(Novidades, TudoOuNada) {
  const struct {
    const char* corpo;
    std::size_t notas;  // SIZE_MAX: unreadable
  } casos[] = {
      {R"({"notas":[]})", 0},
      {R"({"notas":[{"versao":"1.2.0","data":"2025-01-01","texto":"a","titulo":"x"}],"outro":1})", 1},
      {R"({"notas":[{"versao":"1.2.0","data":"d","texto":"a"},{"versao":"1.1.0","texto":"b"}]})", SIZE_MAX},
      {R"({})", SIZE_MAX},
      {R"({"notas":null})", SIZE_MAX},
      {R"({"notas":[{"versao":"1","data":null,"texto":"a"}]})", SIZE_MAX},
      {R"({"notas":[{"versao":"1","data":"d","texto":"a","texto":"b"}]})", SIZE_MAX},
      {R"([[["1.0.0","d","t"]]])", 1},
      {R"([[["1.0.0","d"]]])", SIZE_MAX},
      {R"([[["1.0.0","d","t","x"]]])", SIZE_MAX},
      {R"([[],1])", SIZE_MAX},
  };
  for (const auto& c : casos) {
    auto n = ler_novidades(c.corpo);
    EXPECT_EQ(n ? n->size() : SIZE_MAX, c.notas) << c.corpo;
  }
  // Keys may come in another order; writing back uses the fixed order and leaves out the unknown
  // title.
  auto n = ler_novidades(R"({"notas":[{"texto":"a","titulo":"x","data":"d","versao":"1.2.0"}]})");
  EXPECT_EQ(base::json::texto_compacto(*n), R"([{"versao":"1.2.0","data":"d","texto":"a"}])");
}

}  // namespace
}  // namespace vozelo::nuvem
