/*
 * Checks text shortcuts from expansion to storage. expandir_atalhos replaces triggers in a text,
 * the loaders read atalhos.json, and the fixture's tests save and read through a GuardaDeAtalhos
 * that holds the list in memory. Saving has to keep three things in step: the files, the sync mark
 * and that in-memory list. The last test joins expansion to the dictionary and the cleaning step,
 * where the order decides the result.
 */
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "atalhos/atalhos.hpp"
#include "atalhos/comandos.hpp"
#include "dicionario/pacotes.hpp"
#include "base/arquivo.hpp"
#include "sincronia/marcas.hpp"

namespace vozelo::atalhos {
namespace {

namespace json = base::json;

TEST(Atalhos, Expansao) {
  struct Caso {
    ListaDeAtalhos lista;
    const char* texto;
    const char* esperado;
  };
  ListaDeAtalhos pix = atalhos_padrao();
  // The two rows that use pix need entry 1 of the defaults to be the "meu pix" shortcut, so
  // reordering the defaults breaks them.
  pix[1].ligado = true;
  const Caso casos[] = {
      {{{"  ab  ", "X", true}}, "ab ab", "ab ab"},            // two letters after trimming
      {{{"abc", "X", true}}, "abc e ABC", "X e X"},
      {{{"abc", "X", false}}, "abc", "abc"},
      {{{"óbá", "X", true}}, "ÓBÁ", "X"},                      // three characters, six bytes
      {pix, "Mande no Meu Pix.", "Mande no Chave Pix: escreva a sua aqui."},
      {pix, "meu pixel", "meu pixel"},
      {{{"assinatura", "ver contato", true}, {"contato", "ana@x.com", true}}, "assinatura", "ver ana@x.com"},
      {{}, "igual", "igual"},
  };
  for (const Caso& c : casos) EXPECT_EQ(expandir_atalhos(c.texto, c.lista), c.esperado) << c.texto;
}

TEST(Atalhos, ExpansaoQueExplodeEhCortada) {
  ListaDeAtalhos lista;
  // Each entry turns one "abc" into four, so twelve of them unchecked would give 4^12 = 16,777,216
  // copies, about 67 MB.
  for (int k = 0; k < 12; ++k) lista.push_back({"abc", "abc abc abc abc", true});
  const std::string saida = expandir_atalhos("abc", lista);
  EXPECT_LE(saida.size(), kLimiteDaExpansao);
  // The lower bound makes sure that hitting the limit still leaves a large expansion, not an empty
  // or untouched text.
  EXPECT_GT(saida.size(), kLimiteDaExpansao / 8);
}

TEST(Atalhos, Arquivo) {
  // Entries may be objects or arrays of two or three items, with ligado taken as true when absent
  // but refused when null. One bad entry rejects the file, and only then does the startup loader
  // use the defaults: a valid "[]" stays empty.
  const std::pair<const char*, std::optional<ListaDeAtalhos>> casos[] = {
      {R"([{"gatilho":"abc","texto":"x"}])", ListaDeAtalhos{{"abc", "x", true}}},
      {"\xEF\xBB\xBF[[\"a\",\"b\"],[\"c\",\"d\",false]]", ListaDeAtalhos{{"a", "b", true}, {"c", "d", false}}},
      {"[]", ListaDeAtalhos{}},
      {R"([{"gatilho":"abc"}])", std::nullopt},
      {R"([["a"]])", std::nullopt},
      {R"([["a","b",true,1]])", std::nullopt},
      {R"([{"gatilho":"a","texto":"b","ligado":null}])", std::nullopt},
  };
  for (const auto& [conteudo, esperado] : casos) {
    teste::PastaTemporaria pasta;
    pasta.escrever(pasta / "atalhos.json", conteudo);
    EXPECT_EQ(carregar_atalhos(pasta.caminho()), esperado) << conteudo;
    EXPECT_EQ(carregar_atalhos_na_partida(pasta.caminho()), esperado.value_or(atalhos_padrao())) << conteudo;
  }
}

struct ComandosDeAtalhos : ::testing::Test {
  teste::PastaTemporaria pasta;
  // Starts with the defaults so that a save that failed can be told from one that stored an empty
  // list.
  GuardaDeAtalhos atalhos{{}, atalhos_padrao()};
  // A subfolder, because saving also writes to a "Vozelo" folder beside it, which this keeps
  // inside the temporary one.
  std::filesystem::path dados() const { return pasta / "dados"; }
};

TEST_F(ComandosDeAtalhos, SalvarListaVaziaEscreveColchetes) {
  ASSERT_TRUE(salvar_atalhos(dados(), atalhos, {}));
  EXPECT_EQ(pasta.ler(dados() / "atalhos.json"), "[]");
  EXPECT_EQ(pasta.ler(pasta / "Vozelo" / "atalhos.json"), "[]");
  EXPECT_TRUE(sincronia::carregar_marcas(dados()).contains("atalhos"));
  EXPECT_EQ(carregar_atalhos_na_partida(dados()), ListaDeAtalhos{});
  EXPECT_EQ(json::compacto(ler_atalhos(atalhos).value()), "[]");
}

TEST_F(ComandosDeAtalhos, SalvarELer) {
  // The spaces around the trigger must survive saving; trimming belongs to expansion.
  const ListaDeAtalhos novos{{"  oi  ", "linha 1\nlinha 2", true}};
  ASSERT_TRUE(salvar_atalhos(dados(), atalhos, novos));
  EXPECT_EQ(json::compacto(ler_atalhos(atalhos).value()), R"([{"gatilho":"  oi  ","texto":"linha 1\nlinha 2","ligado":true}])");
  EXPECT_EQ(pasta.ler(dados() / "atalhos.json"),
            "[\n  {\n    \"gatilho\": \"  oi  \",\n    \"texto\": \"linha 1\\nlinha 2\",\n    \"ligado\": true\n  }\n]");
}

TEST_F(ComandosDeAtalhos, PastaSemEscritaRecusaELeituraDaOAntigo) {
  pasta.escrever(pasta / "arquivo", "x");
  // The parent is a regular file, so the data folder cannot be created. The save must report that
  // and leave the list in memory as it was.
  const auto r = salvar_atalhos(pasta / "arquivo" / "dados", atalhos, {});
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_EQ(ler_atalhos(atalhos).value(), json::Conversor<ListaDeAtalhos>::escrever(atalhos_padrao()));
}

TEST_F(ComandosDeAtalhos, TestarTextoCorrigeAntesDeExpandir) {
  // The dictionary makes "zap" into "whats", which is the shortcut's trigger. With the order
  // reversed the shortcut would find nothing and the result would be "[manda no whats]". The
  // brackets show that cleaning runs last.
  dicionario::GuardaDoDicionario dic{{}, dicionario::Dicionario{{}, {{"zap", "whats"}}, std::vector<std::string>{}}};
  dicionario::CorrecoesProntas correcoes;
  AtalhosProntos prontos;
  atalhos.trocar({{"whats", "WhatsApp", true}});
  const LimparTexto limpar = [](std::string_view t) { return "[" + std::string(t) + "]"; };
  EXPECT_EQ(testar_texto("manda no zap", *dicionario::correcoes_de(dic, correcoes), *atalhos_de(atalhos, prontos), limpar)
                .value(),
            json::Valor("[manda no WhatsApp]"));
}

}  // namespace
}  // namespace vozelo::atalhos
