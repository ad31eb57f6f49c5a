/*
 * Checks the user's dictionary from its file to its effect on a text: reading, seeding and repair
 * at start-up, the save and read commands, the vocabulary string and the corrections. The start-up
 * tests keep the data in "dados" and look for the good copy in the sibling "Vozelo", both inside a
 * temporary folder. The command tests work through a guard that holds the dictionary in memory,
 * and compare it with the disk after a save or a refusal. Throughout, "pacotes" without a value
 * means the default packages, while an empty list means none. The prepared corrections are also
 * compared with a slower reference on random input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>

#include "apoio/pasta_temporaria.hpp"
#include "base/arquivo.hpp"
#include "base/unicode.hpp"
#include "dicionario/comandos.hpp"
#include "dicionario/dicionario.hpp"
#include "dicionario/pacotes.hpp"
#include "sincronia/marcas.hpp"
#include "texto/substituir_palavra.hpp"

namespace vozelo::dicionario {
namespace {

namespace json = base::json;

TEST(Dicionario, LeituraDoArquivo) {
  struct Caso {
    const char* conteudo;
    // No value means the whole file is refused: one bad entry is enough, and nothing is read in
    // part.
    std::optional<Dicionario> esperado;
  };
  // A {} in third place is an optional without a value, while std::vector<std::string>{} is a
  // chosen empty list. Accepted are missing and unknown fields, a leading byte order mark, spaces
  // kept as written, and an array holding the three fields by position. Refused are a correction
  // without "para", a repeated key, a null term and broken UTF-8.
  const Caso casos[] = {
      {R"({"termos":["a"]})", Dicionario{{"a"}, {}, std::nullopt}},
      {R"({"pacotes":[]})", Dicionario{{}, {}, std::vector<std::string>{}}},
      {R"({"pacotes":null,"outra":1})", Dicionario{}},
      {"\xEF\xBB\xBF{\"correcoes\":[{\"de\":\" x \",\"para\":\"Y\",\"mais\":0}]}", Dicionario{{}, {{" x ", "Y"}}, {}}},
      {R"([["t"],[{"para":"b","de":"a"}],["redes"]])", Dicionario{{"t"}, {{"a", "b"}}, std::vector<std::string>{"redes"}}},
      {R"({"correcoes":[{"de":"x"}]})", std::nullopt},
      {R"({"termos":[],"termos":[]})", std::nullopt},
      {R"({"termos":[null]})", std::nullopt},
      {"{\"termos\":[\"\xC3\"]}", std::nullopt},  // not UTF-8
  };
  for (const Caso& c : casos) {
    teste::PastaTemporaria pasta;
    pasta.escrever(pasta / "dicionario.json", c.conteudo);
    EXPECT_EQ(carregar_dicionario(pasta.caminho()), c.esperado) << c.conteudo;
  }
  teste::PastaTemporaria vazia;
  // A missing file gives the same empty result as one that cannot be read, so this call alone does
  // not tell them apart.
  EXPECT_EQ(carregar_dicionario(vazia.caminho()), std::nullopt);
}

TEST(Dicionario, TermosDoVocabulario) {
  EXPECT_EQ(termos_do_vocabulario("WhatsApp, Excel, , PDF,"), (std::vector<std::string>{"WhatsApp", "Excel", "PDF"}));
  // Terms are trimmed, a no-break space included, and blank ones dropped, but repeats stay: " a
  // ,a," gives "a" twice.
  EXPECT_EQ(termos_do_vocabulario(" a ,a,\u00A0"), (std::vector<std::string>{"a", "a"}));
  EXPECT_TRUE(termos_do_vocabulario("").empty());
}

TEST(Dicionario, PrimeiraPartidaSemeiaIgualAoArquivoDeReferenciaSemMarca) {
  teste::PastaTemporaria pasta;
  // The copy goes to a sibling of the data folder, so the data sits one level down to keep that
  // sibling inside the temporary folder.
  const auto dados = pasta / "dados";
  const Dicionario d =
      carregar_dicionario_na_partida(dados, "WhatsApp, Instagram, YouTube, TikTok, LinkedIn, Gmail, Excel, PDF", 9);
  // Must point at the source tree; without it the test fails instead of being skipped.
  const char* fontes = std::getenv("VOZELO_FONTES");
  ASSERT_NE(fontes, nullptr);
  const auto referencia = base::ler_arquivo(std::filesystem::path(fontes) / "tests/dados/dicionario_semente.json");
  ASSERT_TRUE(referencia);
  EXPECT_EQ(pasta.ler(dados / "dicionario.json"), *referencia);
  EXPECT_EQ(pasta.ler(pasta / "Vozelo" / "dicionario.json"), *referencia);
  // Seeding leaves no sync mark, unlike a save through the command, which SalvarGuardaExatoEMarca
  // expects to leave one.
  EXPECT_FALSE(base::existe(dados / "sincronia.json"));
  EXPECT_EQ(d.termos.size(), 8u);
  EXPECT_FALSE(d.pacotes.has_value());
}

TEST(Dicionario, ArquivoQueNaoLeFicaDeLadoEAhCopiaBoaVolta) {
  teste::PastaTemporaria pasta;
  const auto dados = pasta / "dados";
  // Well-formed JSON of the wrong shape: the correction has no "para".
  const std::string ruim = R"({"correcoes":[{"de":"sem para"}]})";
  pasta.escrever(dados / "dicionario.json", ruim);
  pasta.escrever(pasta / "Vozelo" / "dicionario.json", R"({"termos":["meu"]})");
  const Dicionario d = carregar_dicionario_na_partida(dados, "A, B", 77);
  // The good copy wins over the seed "A, B". The damaged file is kept unchanged under a name
  // ending in the number passed in, here 77, and the recovered dictionary is written back so that
  // the next read finds it.
  EXPECT_EQ(d, (Dicionario{{"meu"}, {}, {}}));
  EXPECT_EQ(pasta.ler(dados / "dicionario.json.danificado-77"), ruim);
  EXPECT_EQ(carregar_dicionario(dados), d);
  EXPECT_FALSE(base::existe(dados / "sincronia.json"));
}

TEST(Dicionario, ArquivoQueNaoLeSemCopiaBoaSemeiaDepoisDeGuardarDeLado) {
  teste::PastaTemporaria pasta;
  const auto dados = pasta / "dados";
  pasta.escrever(dados / "dicionario.json", "{");
  const Dicionario d = carregar_dicionario_na_partida(dados, "A, B", 5);
  EXPECT_EQ(d.termos, (std::vector<std::string>{"A", "B"}));
  // The damaged bytes must still be there after seeding, which writes a new file under the
  // original name.
  EXPECT_EQ(pasta.ler(dados / "dicionario.json.danificado-5"), "{");
  EXPECT_EQ(carregar_dicionario(dados), d);
}

TEST(Dicionario, SemeiaSoNaMemoriaQuandoNaoDaParaEscrever) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "arquivo", "x");
  // The parent is a regular file, so nothing can be written; the caller still gets a usable
  // dictionary.
  const Dicionario d = carregar_dicionario_na_partida(pasta / "arquivo" / "dados", "A", 5);
  EXPECT_EQ(d.termos, std::vector<std::string>{"A"});
}

// GoogleTest builds a new fixture for each test, so each starts with "velho" in memory and no data
// folder on disk.
struct ComandosDoDicionario : ::testing::Test {
  teste::PastaTemporaria pasta;
  GuardaDoDicionario dicionario{{}, Dicionario{{"velho"}, {}, {}}};
  std::filesystem::path dados() const { return pasta / "dados"; }
};

TEST_F(ComandosDoDicionario, SalvarGuardaExatoEMarca) {
  // The blank term and the outer spaces are deliberate: saving keeps them exactly, and trimming
  // happens only when the vocabulary is built.
  const Dicionario novo{{"", "  Cursor "}, {{"a", "b"}}, std::vector<std::string>{}};
  ASSERT_TRUE(salvar_dicionario(dados(), dicionario, novo));
  EXPECT_EQ(ler_dicionario(dicionario).value(), json::para_valor(novo));
  EXPECT_EQ(carregar_dicionario(dados()), novo);
  EXPECT_EQ(pasta.ler(pasta / "Vozelo" / "dicionario.json"), pasta.ler(dados() / "dicionario.json"));
  EXPECT_TRUE(sincronia::carregar_marcas(dados()).contains("dicionario"));
}

TEST_F(ComandosDoDicionario, PacotesNenhumSaemNulos) {
  EXPECT_EQ(json::compacto(ler_dicionario(dicionario).value()), R"({"termos":["velho"],"correcoes":[],"pacotes":null})");
}

TEST_F(ComandosDoDicionario, PastaSemEscritaRecusaEMantemOAntigo) {
  pasta.escrever(pasta / "arquivo", "x");
  const auto r = salvar_dicionario(pasta / "arquivo" / "dados", dicionario, Dicionario{{"novo"}, {}, {}});
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  // Memory changes only when the write succeeds, so what the commands read never runs ahead of the
  // disk.
  EXPECT_EQ(dicionario.copia(), (Dicionario{{"velho"}, {}, {}}));
}

TEST_F(ComandosDoDicionario, LerPacotes) {
  const auto listar = [&] { return ler_pacotes(dicionario).value(); };
  // Sums up each package as id:corrections:on. In this reply "correcoes" is a count, unlike the
  // list of pairs in the dictionary itself.
  const auto resumo = [](const json::Valor& v) {
    std::string s;
    for (const auto& p : *v.lista())
      s += *p.membro("id")->texto() + ":" + std::to_string(p.membro("correcoes")->inteiro()->modulo) + ":" +
           (*p.membro("ligado")->booleano() ? "1" : "0") + " ";
    return s;
  };
  // The fixture has no package choice, so the two default ones show as on.
  EXPECT_EQ(resumo(listar()), "tecnologia:14:1 ingles-do-dia:4:1 marketing:6:0 redes:10:0 ");
  dicionario.trocar(Dicionario{{}, {}, std::vector<std::string>{"redes", "tecnologia"}});
  // The order is that of the built-in table, whatever the order of the user's list.
  EXPECT_EQ(resumo(listar()), "tecnologia:14:1 ingles-do-dia:4:0 marketing:6:0 redes:10:1 ");
  dicionario.trocar(Dicionario{{}, {}, std::vector<std::string>{"nao-existe"}});
  // An unknown id is passed over, yet the list still counts as a choice, so the defaults go off as
  // well.
  EXPECT_EQ(resumo(listar()), "tecnologia:14:0 ingles-do-dia:4:0 marketing:6:0 redes:10:0 ");
  // Copies the element out, because the list it belongs to is a temporary that ends with this
  // statement.
  const json::Valor primeiro = (*listar().lista())[0];
  EXPECT_TRUE(json::compacto(primeiro).starts_with(
      R"({"id":"tecnologia","nome":"Tecnologia e IA","sobre":"Pra quem vive em editor de codigo e conversando com IA","termos":["Claude Code",)"));
  EXPECT_TRUE(json::compacto(primeiro).ends_with(R"("API"],"correcoes":14,"ligado":false})"));
  EXPECT_EQ(primeiro.membro("termos")->lista()->size(), 40u);
}

TEST(Pacotes, TamanhosDasTabelas) {
  const std::size_t termos[] = {40, 20, 30, 28}, correcoes[] = {14, 4, 6, 10};
  const auto pacotes = pacotes_embutidos();
  ASSERT_EQ(pacotes.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(pacotes[k].termos.size(), termos[k]);
    EXPECT_EQ(pacotes[k].correcoes.size(), correcoes[k]);
  }
  // Package ids are matched by exact case.
  EXPECT_EQ(pacote_por_chave("Redes"), nullptr);
}

TEST(Vocabulario, PacotesPadraoDao60Termos) {
  const std::string v = montar_vocabulario(Dicionario{});
  EXPECT_TRUE(v.starts_with("Claude Code, ChatGPT, OpenAI, "));
  EXPECT_TRUE(v.ends_with("localhost, API, feedback, briefing, deadline, call, insight, mindset, budget, benchmark, "
                          "brainstorm, setup, backup, networking, home office, freelancer, know-how, case, review, "
                          "workshop, no-show, job"));
  // The two default packages hold 40 + 20 = 60 terms, joined by 59 commas. Counting this way
  // relies on no built-in term containing a comma.
  EXPECT_EQ(std::ranges::count(v, ','), 59);
}

TEST(Vocabulario, TermosDoUsuarioPrimeiroSemRepetir) {
  // " Cursor " and "cursor" are one term once trimmed and compared without case, and the blank one
  // is dropped. The first spelling stays.
  const Dicionario d{{" Cursor ", "cursor", ""}, {}, std::vector<std::string>{"redes", "tecnologia"}};
  const std::string v = montar_vocabulario(d);
  EXPECT_TRUE(v.starts_with("Cursor, Claude Code, ChatGPT, OpenAI, Anthropic, Gemini, Copilot, VS Code"));
  EXPECT_NE(v.find(", API, Reels, Stories, "), std::string::npos);  // "redes" after "tecnologia"
  EXPECT_TRUE(v.ends_with(", storytelling, clipador"));
  // One user term, 39 of the 40 in "tecnologia" because "Cursor" is already there, and 28 in
  // "redes" make 68 terms, so 67 commas.
  EXPECT_EQ(std::ranges::count(v, ','), 1 + 39 + 28 - 1);
  EXPECT_EQ(montar_vocabulario(Dicionario{{"a"}, {}, std::vector<std::string>{}}), "a");
}

TEST(Vocabulario, CemTermosFicamNos96Primeiros) {
  Dicionario d;
  // The limit is 96 terms, t0 to t95. The user's terms come first, so here they leave no room for
  // the default packages.
  for (int k = 0; k < 100; ++k) d.termos.push_back("t" + std::to_string(k));
  const std::string v = montar_vocabulario(d);
  EXPECT_TRUE(v.ends_with(", t95"));
  EXPECT_EQ(std::ranges::count(v, ','), 95);
}

TEST(Vocabulario, TermoEnormeFicaDeFora) {
  // A term that alone exceeds the limit is skipped, and the ones after it are still tried.
  const Dicionario d{{std::string(kLimiteDoVocabulario + 1, 'x'), "curto"}, {}, std::vector<std::string>{}};
  EXPECT_TRUE(montar_vocabulario(d) == "curto");
}

TEST(Correcoes, PacotesEDoUsuario) {
  const Dicionario padrao;
  EXPECT_EQ(aplicar_correcoes(padrao, "abri o chat gpt e o git hub"), "abri o ChatGPT e o GitHub");
  // Only whole words are replaced, so "git hub" rules do not reach inside "githubbing".
  EXPECT_EQ(aplicar_correcoes(padrao, "nodejs e githubbing"), "nodejs e githubbing");
  EXPECT_EQ(aplicar_correcoes(Dicionario{{}, {}, std::vector<std::string>{}}, "chat gpt"), "chat gpt");

  // A user source is trimmed and compared without case. The package first turns "chat gpt" into
  // "ChatGPT", then the user's pair turns both occurrences into "o GPT".
  const Dicionario redefine{{}, {{"ChatGPT ", "o GPT"}}, {}};
  EXPECT_EQ(aplicar_correcoes(redefine, "chat gpt e chatgpt"), "o GPT e o GPT");

  const Dicionario em_branco{{}, {{"  ", "x"}, {"", "y"}}, std::vector<std::string>{}};
  EXPECT_EQ(aplicar_correcoes(em_branco, "a b"), "a b");

  // Pairs run in list order, each on the result of the one before: "zap" becomes "whats", then
  // "WhatsApp".
  const Dicionario encadeia{{}, {{"zap", "whats"}, {"whats", "WhatsApp"}}, std::vector<std::string>{}};
  EXPECT_EQ(aplicar_correcoes(encadeia, "manda no zap"), "manda no WhatsApp");
}

// The step as it was written first, one pass over the text per pair: the oracle of the prepared lookup.
std::string uma_passada_por_par(const Dicionario& d, std::string atual) {
  // Sources the user defines, trimmed and in lower case; a package pair with the same source gives
  // way to the user's.
  std::unordered_set<std::string> redefinidos;
  for (const Correcao& c : d.correcoes) redefinidos.insert(base::minusculas(base::aparar(c.de)));
  const auto trocar = [&](std::string_view de, std::string_view para) {
    if (auto novo = texto::substituir_palavra_ate(atual, de, para, kLimiteDoTextoCorrigido)) atual = std::move(*novo);
  };
  // Packages run before the user's pairs, so the user's can act on what a package produced. The
  // package source is looked up as written, so it matches a user's only if the table holds it in
  // lower case.
  for (const Pacote* p : pacotes_ativos(d))
    for (const Par& par : p->correcoes)
      if (!redefinidos.contains(std::string(par.de))) trocar(par.de, par.para);
  for (const Correcao& c : d.correcoes)
    if (!base::aparar(c.de).empty()) trocar(c.de, c.para);
  return atual;
}

TEST(Correcoes, IgualAUmaPassadaPorParComPacotesAleatorios) {
  // The pieces overlap on purpose: sources and targets in several cases, with outer spaces,
  // accents and blanks, so that rules meet and chain.
  const std::vector<std::string> pedacos{"chat gpt", "ChatGPT", "CHATGPT ", "git hub", "GitHub", "github", "node js",
                                         "Node.js", "tik tok", "reels", "Reels", "no show", "meta ads", "zap", "o",
                                         "é", "É", " ", ""};
  const std::vector<std::string> chaves{"tecnologia", "ingles-do-dia", "marketing", "redes", "nao-existe"};
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  std::mt19937 sorte(17122026);
  const auto um = [&](const auto& v) -> const std::string& { return v[sorte() % v.size()]; };
  for (int rodada = 0; rodada < 500; ++rodada) {
    Dicionario d;
    // About one round in three keeps the default packages; the others pick zero to three ids,
    // possibly repeated or unknown.
    if (sorte() % 3 != 0) {
      d.pacotes.emplace();
      for (std::size_t k = sorte() % 4; k > 0; --k) d.pacotes->push_back(um(chaves));
    }
    // A replacement joins two pieces, so it can contain the source of another pair or its own,
    // which tests order and growth.
    for (std::size_t k = sorte() % 8; k > 0; --k) d.correcoes.push_back({um(pedacos), um(pedacos) + " " + um(pedacos)});
    std::string texto;
    for (std::size_t k = sorte() % 12; k > 0; --k) texto += um(pedacos) + (sorte() % 3 ? " " : ", ");
    ASSERT_EQ(aplicar_correcoes(preparar_correcoes(d), texto), uma_passada_por_par(d, texto)) << texto;
  }
}

TEST(Correcoes, CrescimentoSemFimEhCortado) {
  Dicionario d{{}, {}, std::vector<std::string>{}};
  // Each pass turns every "a" into four: without a limit, twelve passes would give 4^12 =
  // 16,777,216 words, or 33,554,431 bytes with the spaces.
  for (int k = 0; k < 12; ++k) d.correcoes.push_back({"a", "a a a a"});
  const std::string saida = aplicar_correcoes(d, "a");
  EXPECT_LE(saida.size(), kLimiteDoTextoCorrigido);
  // One pass grows the text about fourfold, so a result below a quarter of the limit would mean
  // that growth stopped while another pass still fitted.
  EXPECT_GT(saida.size(), kLimiteDoTextoCorrigido / 4);
}

}  // namespace
}  // namespace vozelo::dicionario
