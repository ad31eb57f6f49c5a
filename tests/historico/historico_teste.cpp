// The history file and the pending recordings on a real temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "apoio/arquivos.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "base/arquivo.hpp"
#include "base/registro.hpp"
#include "historico/historico.hpp"
#include "historico/pendentes.hpp"
#include "lib/config.hpp"

namespace vozelo::historico {
namespace {

namespace fs = std::filesystem;

// An `ofstream` does not create missing folders and its failed open would go unnoticed here, so
// the parent folder is made first. Binary mode keeps the bytes as given, including the BOM and the
// line ends.
void escrever(const fs::path& p, std::string_view texto) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << texto;
}

// Only the id and the time matter to the tests that use this; the default time of 1 is for those
// that never run a scan by age.
Meta meta_de(std::string id, std::uint64_t em = 1) { return Meta{std::move(id), 1.0f, em, "", "", false, "", ""}; }

// The members are initialised in declaration order, each path built from the one above it. `dados`
// is only a path at this point: a test that writes nothing starts without the file.
struct Historico : testing::Test {
  teste::PastaTemporaria raiz;
  fs::path pasta = raiz / "dados";
  fs::path arquivo = pasta / "historico.json";
};

TEST_F(Historico, SemArquivoLeVazioELimparCriaListaVazia) {
  EXPECT_TRUE(carregar_historico(pasta).empty());
  ASSERT_TRUE(alterar_historico(pasta, [](Lista& l) { l.clear(); return true; }, 1));
  EXPECT_EQ(*base::ler_arquivo(arquivo), "[]");
}

// Reading is all or nothing: the third case holds one good entry and one bad one and still gives 0
// items, not 1. An unknown key is ignored, and a null `pendente` counts as absent.
TEST_F(Historico, LeituraToleraBomERecusaItemRuim) {
  struct Caso {
    std::string texto;
    std::size_t itens;
  };
  const std::vector<Caso> casos{
      {"\xEF\xBB\xBF[{\"texto\":\"a\",\"ms\":1,\"em\":2}]", 1},
      {R"([{"texto":"a","ms":1,"em":2,"extra":true,"pendente":null}])", 1},
      {R"([{"texto":"a","ms":1,"em":2},{"texto":"b","ms":1}])", 0},  // one entry without `em`
      {R"([{"texto":"a","ms":1.5,"em":2}])", 0},
      {R"({"texto":"a"})", 0},
      {"não é json", 0},
  };
  for (const auto& c : casos) {
    escrever(arquivo, c.texto);
    EXPECT_EQ(carregar_historico(pasta).size(), c.itens) << c.texto;
  }
}

// The field is unsigned and unbounded: a number past 64 bits is kept as the largest one, never a reason to
// lose the whole list; a negative one still does not read.
TEST(HistoricoMs, InteiroGrandeSaturaENegativoRecusa) {
  constexpr std::uint64_t maior = std::numeric_limits<std::uint64_t>::max();
  struct Caso {
    std::string ms;
    std::optional<std::uint64_t> lido;
  };
  // The first two cases sit on either side of the limit: 2^64 - 1 fits, and one more saturates to
  // that same value. Saturation covers plain digits only; `1e30` is a whole number too, but its
  // exponent form is refused.
  const std::vector<Caso> casos{
      {"18446744073709551615", maior},
      {"18446744073709551616", maior},
      {"340282366920938463463374607431768211455", maior},
      {"0", 0},
      {"-1", std::nullopt},
      {"-18446744073709551616", std::nullopt},
      {"1e30", std::nullopt},
  };
  for (const auto& c : casos) {
    // The doubled braces are fmt's escape for literal ones, so only the single `{}` after `ms` is
    // replaced. The second entry is there to show that its neighbour's odd number leaves it
    // intact.
    const std::string texto = fmt::format(R"([{{"texto":"a","ms":{},"em":2}},{{"texto":"b","ms":3,"em":4}}])", c.ms);
    const auto lida = ler_historico_de_texto(texto);
    ASSERT_EQ(lida.has_value(), c.lido.has_value()) << c.ms;
    // The assertion above has already matched the two optionals, so past this line `c.lido` holds
    // a value and can be dereferenced.
    if (!lida) continue;
    ASSERT_EQ(lida->size(), 2u);
    EXPECT_EQ((*lida)[0].ms, *c.lido) << c.ms;
    EXPECT_EQ((*lida)[1], (Item{"b", 3, 4, {}, {}}));
  }
}

TEST_F(Historico, QuarentaItensOMaisVelhoSaiESemPendenteNaoEscreveAChave) {
  Lista l;
  // 41 entries go in, t0 to t40, each placed at the front. The limit of 40 drops the one at the
  // back, t0, which leaves t40 first and t1 last.
  for (std::uint64_t i = 0; i < 41; ++i) l = empilhar_no_historico(std::move(l), {fmt::format("t{}", i), i, i, {}, {}});
  ASSERT_EQ(l.size(), 40u);
  EXPECT_EQ(l.front().texto, "t40");
  EXPECT_EQ(l.back().texto, "t1");
  ASSERT_TRUE(salvar_historico(pasta, l));
  const std::string texto = *base::ler_arquivo(arquivo);
  EXPECT_EQ(texto.find("pendente"), std::string::npos);
  // Pins the layout on disk: two-space indentation, the order of the keys, and `em` as the last
  // key of an entry with no optional field set.
  EXPECT_NE(texto.find("  {\n    \"texto\": \"t40\",\n    \"ms\": 40,\n    \"em\": 40\n  }"), std::string::npos);
  EXPECT_EQ(carregar_historico(pasta), l);
}

TEST_F(Historico, ArquivoAlemDoLimiteLidoJaCortadoMasCadaItemPrecisaLer) {
  Lista longa;
  // Here t0 is at the front, the place of the newest entry, so the cut must keep t0 to t39 and
  // drop the last five.
  for (std::uint64_t i = 0; i < 45; ++i) longa.push_back({fmt::format("t{}", i), i, i, {}, {}});
  escrever(arquivo, base::json::texto_compacto(longa));
  const Lista lida = carregar_historico(pasta);
  ASSERT_EQ(lida.size(), kMaximoDoHistorico);
  EXPECT_EQ(lida, Lista(longa.begin(), longa.begin() + kMaximoDoHistorico));
  std::string texto = base::json::texto_compacto(longa);
  // Inserted just before the closing bracket, the bad entry becomes the 46th, well past the cut.
  // The text must still be refused, so entries beyond the limit are checked before they are
  // dropped.
  texto.insert(texto.size() - 1, R"(,{"texto":"ruim","ms":-1,"em":0})");
  EXPECT_FALSE(ler_historico_de_texto(texto));
}

// An entry of a file written before the mark existed reads as pasted; the mark, once written, reads back and
// outlives a correction of the text.
TEST_F(Historico, NaoColadoEscritoSoQuandoNaoColouEACorrecaoOMantem) {
  escrever(arquivo, R"([{"texto":"antigo","ms":1,"em":2}])");
  ASSERT_EQ(carregar_historico(pasta), (Lista{{"antigo", 1, 2, {}, {}, {}}}));
  // The last field is optional: `false` marks a text that was not pasted, while an empty one means
  // pasted and writes no key.
  const Lista l{{"sem foco", 3, 4, {}, {}, false}, {"antigo", 1, 2, {}, {}, {}}};
  ASSERT_TRUE(salvar_historico(pasta, l));
  const std::string texto = *base::ler_arquivo(arquivo);
  EXPECT_NE(texto.find("\"em\": 4,\n    \"colado\": false\n"), std::string::npos) << texto;
  // The first and the last occurrence coincide, so the key was written once, for the entry marked
  // `false`, and not for the other.
  EXPECT_EQ(texto.find("colado"), texto.rfind("colado")) << texto;
  EXPECT_EQ(carregar_historico(pasta), l);
  EXPECT_EQ(aplicar_correcao_no_historico(pasta, 0, "sem foco", "sem foco algum", 9), true);
  EXPECT_EQ(carregar_historico(pasta)[0], (Item{"sem foco algum", 3, 4, {}, {}, false}));
}

TEST_F(Historico, ResolverPendenteMantemMsEmEOrdem) {
  Lista l{{"", 5, 6, "id-1", "falhou"}, {"x", 1, 2, {}, {}}};
  // Resolving fills in the text and clears both the pending id and its error, while 5 and 6 stay
  // as they were and the entry keeps its place. An id that no entry has gives back an equal list.
  EXPECT_EQ(resolver_pendente_no_historico(l, "id-1", "ok"), (Lista{{"ok", 5, 6, {}, {}}, {"x", 1, 2, {}, {}}}));
  EXPECT_EQ(resolver_pendente_no_historico(l, "outro", "ok"), l);
}

// A correction names both a position and the text expected there. Position 2 in a list of two is
// refused silently; position 0 exists but holds "novo" instead of "velho", so that refusal is
// logged. Only when both match is the new text saved.
TEST_F(Historico, CorrecaoForaDaListaOuComListaQueAndou) {
  ASSERT_TRUE(salvar_historico(pasta, {{"novo", 1, 1, {}, {}}, {"velho", 1, 1, {}, {}}}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(aplicar_correcao_no_historico(pasta, 2, "velho", "x", 9), false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // GoogleTest allows one stderr capture at a time, so the earlier one has to be collected before
  // this one starts.
  testing::internal::CaptureStderr();
  EXPECT_EQ(aplicar_correcao_no_historico(pasta, 0, "velho", "x", 9), false);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[correcao] a lista andou desde que a edicao abriu: nao gravei"),
            std::string::npos);
  EXPECT_EQ(aplicar_correcao_no_historico(pasta, 1, "velho", "corrigido", 9), true);
  EXPECT_EQ(carregar_historico(pasta)[1].texto, "corrigido");
}

TEST_F(Historico, ArquivoDanificadoVaiParaOLadoAntesDeSerSobrescrito) {
  escrever(arquivo, "[{\"texto\": \"meu ditado\"");
  testing::internal::CaptureStderr();
  // The last argument is the time that becomes the suffix of the file set aside, hence
  // `danificado-1234`. The change itself runs on an empty list, which is why a single item is read
  // back afterwards.
  ASSERT_TRUE(alterar_historico(pasta, [](Lista& l) { l.push_back({"novo", 1, 1, {}, {}}); return true; }, 1234));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(*base::ler_arquivo(pasta / "historico.json.danificado-1234"), "[{\"texto\": \"meu ditado\"");
  EXPECT_EQ(carregar_historico(pasta).size(), 1u);
}

TEST(Pendentes, IdsValidos) {
  // The length limit lies between 64 and 65 characters. Letters of both cases, digits and hyphens
  // pass; a dot or a slash is refused, so an id cannot lead to a path outside the folder.
  const std::vector<std::pair<std::string, bool>> casos{
      {"18a2b-0", true},          {std::string(64, 'a'), true}, {std::string(65, 'a'), false}, {"", false},
      {"a/b", false},             {"..", false},                {"a.b", false},                {"ABC-09", true},
      {"ç", false}};
  for (const auto& [id, valido] : casos) {
    EXPECT_EQ(id_de_pendente_valido(id), valido) << id;
    // Reading and writing must each refuse a bad id by themselves, and with the same error,
    // because either can be the first to receive it.
    if (!valido) {
      teste::PastaTemporaria p;
      EXPECT_EQ(gravar_pendente(p.caminho(), meta_de(id), "wav").error(), kIdInvalido);
      EXPECT_EQ(ler_pendente(p.caminho(), id).error(), kIdInvalido);
    }
  }
}

TEST(Pendentes, GravarLerApagarEJsonQueFalhaLevaOWav) {
  teste::PastaTemporaria p;
  // Every field differs from an empty or zero value, so one that got lost between writing and
  // reading would make the comparison fail.
  const Meta m{"abc-1", 2.5f, 100, "voc", "inst", true, "stt", "limpa"};
  ASSERT_TRUE(gravar_pendente(p.caminho(), m, "RIFF"));
  auto lido = ler_pendente(p.caminho(), "abc-1");
  ASSERT_TRUE(lido) << lido.error();
  EXPECT_EQ(lido->first, m);
  EXPECT_EQ(lido->second, "RIFF");
  apagar_pendente(p.caminho(), "abc-1");
  EXPECT_FALSE(fs::exists(p / "pendentes" / "abc-1.wav"));
  EXPECT_FALSE(ler_pendente(p.caminho(), "abc-1"));

  // Empty audio is accepted when written; it is the reading that reports it, with an error of its
  // own.
  ASSERT_TRUE(gravar_pendente(p.caminho(), meta_de("vazio"), ""));
  EXPECT_EQ(ler_pendente(p.caminho(), "vazio").error(), kAudioVazio);

  // A folder where the JSON file would go: its write fails, and the WAV does not stay behind alone.
  fs::create_directories(p / "pendentes" / "preso.json" / "dentro");
  EXPECT_FALSE(gravar_pendente(p.caminho(), meta_de("preso"), "RIFF"));
  EXPECT_FALSE(fs::exists(p / "pendentes" / "preso.wav"));
}

TEST(Pendentes, VarreduraSeteDiasEDozeMaisNovos) {
  teste::PastaTemporaria p;
  const std::uint64_t agora = 10'000'000;
  // `ASSERT_TRUE` returns from the function it is in, which must return void. Inside this lambda
  // it ends only the lambda, so the test goes on after a failed write.
  const auto guardar = [&](std::string id, std::uint64_t em) { ASSERT_TRUE(gravar_pendente(p.caminho(), meta_de(id, em), "RIFF")); };
  // 604,800 seconds are seven days of 86,400. This one is exactly at the age limit and passes it,
  // one second younger than "velho"; it goes later, through the limit on the count.
  guardar("limite", agora - 604'800);
  guardar("velho", agora - 604'801);
  guardar("zero", 0);
  // A recording dated after `agora`, as when the clock was set back. The times are unsigned, so a
  // plain `agora - em` would wrap to a huge age; it must count as young instead.
  guardar("futuro", agora + 50);
  for (int i = 0; i < 12; ++i) guardar(fmt::format("n{}", i), agora - 1000 - static_cast<std::uint64_t>(i));
  // A file that is neither a recording nor its metadata has to survive the scan.
  escrever(p / "pendentes" / "nota.txt", "x");
  ASSERT_TRUE(varrer_pendentes(p.caminho(), agora));
  const auto existe = [&](std::string_view id) { return fs::exists(p / "pendentes" / fmt::format("{}.json", id)); };
  // 14 young ones (limite, futuro, n0..n11): the 2 oldest of them (limite, then n11) go.
  EXPECT_TRUE(existe("futuro"));
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(existe(fmt::format("n{}", i))) << i;
  EXPECT_FALSE(existe("n11"));
  EXPECT_FALSE(existe("limite"));
  EXPECT_FALSE(existe("velho"));
  EXPECT_FALSE(existe("zero"));
  EXPECT_TRUE(fs::exists(p / "pendentes" / "nota.txt"));
}

// A recording is never given up for its metadata: metadata that does not read or is missing is rebuilt from
// the id and the recording's file time, and the dictation listed as failed; metadata without its recording
// and the temporary files of killed writes go. Each is logged.
TEST(Pendentes, VarreduraRefazMetadadosEApagaRestosDeEscritas) {
  teste::PastaTemporaria p;
  const std::uint64_t agora = 1'750'000'000;
  const fs::path pp = p / "pendentes";
  // The file clock may count from another epoch than Unix time, so the seconds are converted
  // through `from_sys` before they are set on the file.
  const auto com_hora = [&](const fs::path& f, std::uint64_t em) {
    fs::last_write_time(f, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(em))));
  };
  // Three ways of losing the metadata: JSON that does not parse, no file at all, and JSON without
  // the required fields. The file times are 100 seconds apart, so each rebuilt `em` can be traced
  // to its own recording.
  escrever(pp / "quebrado.json", "{");
  escrever(pp / "quebrado.wav", "RIFF-q");
  com_hora(pp / "quebrado.wav", agora - 100);
  escrever(pp / "sozinho.wav", "RIFF-s");
  com_hora(pp / "sozinho.wav", agora - 200);
  escrever(pp / "sem-campo.json", R"({"id":"sem-campo"})");
  escrever(pp / "sem-campo.wav", "RIFF-c");
  com_hora(pp / "sem-campo.wav", agora - 300);
  escrever(pp / "sem-audio.json", base::json::texto_bonito(meta_de("sem-audio", agora - 10)));
  escrever(pp / ".morto.wav.4242.0.tmp", "RIFF-meio");  // killed while its WAV was written
  escrever(pp / ".sozinho.json.4242.1.tmp", "{");  // killed while its metadata was written
  std::vector<std::string> log;
  ASSERT_TRUE(varrer_pendentes(p.caminho(), agora, [&](std::string_view l) { log.emplace_back(l); }));

  // Comparing the whole set of names proves both halves at once: the missing `sozinho.json` was
  // created, and the two temporary files and `sem-audio.json` are gone.
  EXPECT_EQ(teste::nomes_em(pp), (std::set<std::string>{"quebrado.json", "quebrado.wav", "sem-campo.json",
                                                         "sem-campo.wav", "sozinho.json", "sozinho.wav"}));
  // What the recording cannot tell comes from the default configuration, here the two model names;
  // the duration is rebuilt as 0.
  const lib::Config padrao;
  struct Refeito {
    std::string id;
    std::uint64_t em;
    std::string wav;
  };
  for (const auto& r : {Refeito{"quebrado", agora - 100, "RIFF-q"}, Refeito{"sozinho", agora - 200, "RIFF-s"},
                        Refeito{"sem-campo", agora - 300, "RIFF-c"}}) {
    auto lido = ler_pendente(p.caminho(), r.id);
    ASSERT_TRUE(lido) << r.id << ": " << lido.error();
    EXPECT_EQ(lido->first, (Meta{r.id, 0.0f, r.em, "", "", false, padrao.modelo_stt, padrao.modelo_limpeza})) << r.id;
    EXPECT_EQ(lido->second, r.wav) << r.id;
  }
  // The scan also creates the history, which did not exist in this folder. The entries come newest
  // first by file time, and their `ms` is 0.
  EXPECT_EQ(carregar_historico(p.caminho()),
            (Lista{{"", 0, agora - 100, std::string("quebrado"), std::string(kFechouAntes)},
                   {"", 0, agora - 200, std::string("sozinho"), std::string(kFechouAntes)},
                   {"", 0, agora - 300, std::string("sem-campo"), std::string(kFechouAntes)}}));
  const auto registrado = [&](std::string_view trecho) {
    return std::ranges::any_of(log, [&](const std::string& l) { return l.find(trecho) != std::string::npos; });
  };
  EXPECT_TRUE(registrado("[pendente] apaguei 2 arquivo(s) temporario(s)")) << fmt::format("{}", fmt::join(log, " | "));
  EXPECT_TRUE(registrado("[pendente] quebrado: "));
  EXPECT_TRUE(registrado("[pendente] sozinho: faltam os metadados; refiz os metadados a partir do audio"));
  EXPECT_TRUE(registrado("[pendente] sem-campo: falta o campo `segundos`"));
  EXPECT_TRUE(registrado("[pendente] sem-audio: "));
  // One line for the two temporary files together and one for each of the four ids; listing the
  // dictations as failed adds no line.
  EXPECT_EQ(log.size(), 5u);
}

// Two recordings are too few for the limit of twelve to matter, so age alone decides: 1000 is
// exactly 604,800 seconds old and stays, 999 is one second older and goes.
TEST(Pendentes, SeteDiasExatosFica) {
  teste::PastaTemporaria p;
  ASSERT_TRUE(gravar_pendente(p.caminho(), meta_de("limite", 1000), "RIFF"));
  ASSERT_TRUE(gravar_pendente(p.caminho(), meta_de("passou", 999), "RIFF"));
  ASSERT_TRUE(varrer_pendentes(p.caminho(), 1000 + 604'800));
  EXPECT_TRUE(fs::exists(p / "pendentes" / "limite.json"));
  EXPECT_FALSE(fs::exists(p / "pendentes" / "passou.json"));
}

// A pair that no entry names was left by a program that ended before its upload had an answer: the scan lists
// it as failed, newest on top, once; what the scan removes (too old, beyond the 12 newest) is not listed.
TEST(Pendentes, VarreduraListaComoFalhaOParQueNenhumItemNomeia) {
  teste::PastaTemporaria p;
  const std::uint64_t agora = 10'000'000;
  const Item antigo{"já ditado", 5, agora - 50'000, std::nullopt, std::nullopt};
  // This pair already has its entry, with the error of a real attempt. The scan must neither list
  // it again nor replace that error.
  const Item nomeado{"", 7, agora - 1, std::string("nomeado"), std::string("servidor: 502")};
  ASSERT_TRUE(salvar_historico(p.caminho(), {nomeado, antigo}));
  const auto guardar = [&](std::string id, std::uint64_t em) { ASSERT_TRUE(gravar_pendente(p.caminho(), meta_de(id, em), "RIFF")); };
  guardar("nomeado", agora - 1);
  for (int i = 0; i < 13; ++i) guardar(fmt::format("o{}", i), agora - 10 - static_cast<std::uint64_t>(i));
  guardar("velho", agora - 604'801);

  ASSERT_TRUE(varrer_pendentes(p.caminho(), agora));
  ASSERT_TRUE(varrer_pendentes(p.caminho(), agora));  // a second start-up lists nothing twice
  // Twelve stay: "nomeado" and o0..o10; o11 and o12 go, as "velho" does.
  Lista esperado;
  for (int i = 0; i < 11; ++i)
    esperado.push_back({"", 0, agora - 10 - static_cast<std::uint64_t>(i), fmt::format("o{}", i), std::string(kFechouAntes)});
  // "nomeado" is newer than o0, by nine seconds, yet ends up below o10: the listed pairs go on top
  // as a block, and the existing entries keep their order.
  esperado.push_back(nomeado);
  esperado.push_back(antigo);
  EXPECT_EQ(carregar_historico(p.caminho()), esperado);
  EXPECT_FALSE(fs::exists(p / "pendentes" / "o11.json"));
  EXPECT_FALSE(fs::exists(p / "pendentes" / "velho.json"));
}

// In a full history, a pair older than every entry had its own entry pushed out: it is not listed again.
TEST(Pendentes, VarreduraNaoVoltaAListarOQueSaiuDoHistoricoCheio) {
  teste::PastaTemporaria p;
  const std::uint64_t agora = 10'000'000;
  Lista cheio;
  // The entries run from 100 seconds old down the list to 139. "empurrado", at 1000, is older than
  // all of them, while "novo", at 5, is newer.
  for (std::uint64_t i = 0; i < kMaximoDoHistorico; ++i) cheio.push_back({fmt::format("t{}", i), 1, agora - 100 - i, {}, {}});
  ASSERT_TRUE(salvar_historico(p.caminho(), cheio));
  ASSERT_TRUE(gravar_pendente(p.caminho(), meta_de("empurrado", agora - 1000), "RIFF"));
  ASSERT_TRUE(gravar_pendente(p.caminho(), meta_de("novo", agora - 5), "RIFF"));
  ASSERT_TRUE(varrer_pendentes(p.caminho(), agora));
  const Lista h = carregar_historico(p.caminho());
  // "novo" takes the top and t0 moves to second place; as the size stays at the maximum, the last
  // entry had to leave.
  ASSERT_EQ(h.size(), kMaximoDoHistorico);
  EXPECT_EQ(h[0].pendente, "novo");
  EXPECT_EQ(h[1].texto, "t0");
  EXPECT_TRUE(fs::exists(p / "pendentes" / "empurrado.json"));  // waits for the scan that finds it too old
}

}  // namespace
}  // namespace vozelo::historico
