/*
 * Checks the writing styles from the built-in five up to the commands that change them. Loading
 * merges a user's file with the built-ins or ignores it whole, new names become short unique keys,
 * and a style's text is joined with its learned rules into one instruction. The command tests
 * share a fixture holding the list in memory, a temporary data folder and recorders for the bar
 * and the events, so they can check that disk, memory and notifications agree, and that a refused
 * change touches none of them.
 */
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "estilos/comandos.hpp"
#include "estilos/estilo.hpp"
#include "estilos/instrucao.hpp"
#include "sincronia/marcas.hpp"

namespace vozelo::estilos {
namespace {

namespace json = base::json;

std::vector<std::string> ids(const ListaDeEstilos& lista) {
  std::vector<std::string> saida;
  for (const Estilo& e : lista) saida.push_back(e.id);
  return saida;
}

// The order matters: tests below index estilos_padrao() directly, with 2 for email, 3 for legenda
// and 4 for cru.
const std::vector<std::string> kEmbutidos = {"prompt", "whatsapp", "email", "legenda", "cru"};

// An earlier text of the built-in email style. It must stay exactly as is, since loading swaps it
// for the current text only when it recognizes it.
constexpr const char* kEmailAposentado =
    "Contexto: e-mail. Organize em paragrafo curto e deixe o tom profissional, mas sem enrolacao corporativa.";

TEST(Estilos, EmbutidosNaOrdemComOsTextosDoTamanhoCerto) {
  const ListaDeEstilos padrao = estilos_padrao();
  EXPECT_EQ(ids(padrao), kEmbutidos);
  // One length per built-in, in kEmbutidos order, so a change to a built-in text must update its
  // number here. The 0 is cru, which has no instruction.
  const std::size_t tamanhos[] = {404, 489, 445, 497, 0};
  for (std::size_t k = 0; k < padrao.size(); ++k) {
    EXPECT_TRUE(padrao[k].embutido);
    EXPECT_TRUE(padrao[k].aprendidos.empty());
    EXPECT_EQ(base::contar_pontos(padrao[k].instrucao), tamanhos[k]) << padrao[k].id;
  }
}

TEST(Estilos, SemArquivoDaOsCincoENaoEscreve) {
  teste::PastaTemporaria pasta;
  EXPECT_EQ(carregar_estilos(pasta.caminho()), estilos_padrao());
  EXPECT_FALSE(base::existe(pasta / "estilos.json"));
}

// One bad entry drops the file whole: nothing is salvaged, and the result is the plain built-in
// list. A null embutido is refused although leaving the field out is fine, and so are a repeated
// key, an array of two or seven values, and a top-level object.
TEST(Estilos, ArquivoInvalidoInteiroEIgnorado) {
  const char* arquivos[] = {
      R"([{"id":"meu","instrucao":"x"}])",                      // no nome
      R"([{"id":"meu","nome":"Meu","instrucao":"x","embutido":null}])",
      R"([{"id":"meu","nome":"Meu","instrucao":"x","id":"outro"}])",
      R"([["meu","Meu"]])",                                     // array form needs three values
      R"([["meu","Meu","x",false,"",[],"sobra"]])",
      R"({"id":"meu"})",
  };
  for (const char* conteudo : arquivos) {
    teste::PastaTemporaria pasta;
    pasta.escrever(pasta / "estilos.json", conteudo);
    EXPECT_EQ(carregar_estilos(pasta.caminho()), estilos_padrao()) << conteudo;
  }
}

// An entry may be an object or an array of values in the order id, nome, instrucao, embutido,
// quando, aprendidos. Absent fields take defaults and the unknown "outra" is ignored. The file
// names no built-in, so all five are appended after its two entries, which makes seven.
TEST(Estilos, CamposAusentesEFormaDeListaEBom) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "estilos.json",
                 "\xEF\xBB\xBF[{\"id\":\"meu\",\"nome\":\"Meu\",\"instrucao\":\"faz\",\"outra\":1},"
                 "[\"lista\",\"Lista\",\"i\",false,\"q\"]]");
  const ListaDeEstilos lista = carregar_estilos(pasta.caminho());
  ASSERT_EQ(lista.size(), 7u);
  EXPECT_EQ(lista[0], (Estilo{"meu", "Meu", "faz", false, "", {}}));
  EXPECT_EQ(lista[1], (Estilo{"lista", "Lista", "i", false, "q", {}}));
  const std::vector<std::string> chaves = ids(lista);
  EXPECT_EQ(std::vector<std::string>(chaves.begin() + 2, chaves.end()), kEmbutidos);
}

TEST(Estilos, TextoAposentadoSoTrocaEmEstiloEmbutido) {
  teste::PastaTemporaria pasta;
  // The same retired text goes into three entries, and only the first qualifies, being both built
  // in and keyed email. Its name, quando and learned rules are the user's and stay. The doubled
  // braces are fmt's escape for literal ones.
  const std::string arquivo = fmt::format(
      R"([{{"id":"email","nome":"Meu e-mail","instrucao":"{0}","embutido":true,"quando":"q","aprendidos":["r"]}},)"
      R"({{"id":"email","nome":"Copia","instrucao":"{0}"}},)"
      R"({{"id":"prompt","nome":"P","instrucao":"{0}","embutido":true}}])",
      kEmailAposentado);
  pasta.escrever(pasta / "estilos.json", arquivo);
  const ListaDeEstilos lista = carregar_estilos(pasta.caminho());
  const ListaDeEstilos padrao = estilos_padrao();
  EXPECT_EQ(lista[0], (Estilo{"email", "Meu e-mail", padrao[2].instrucao, true, "q", {"r"}}));
  EXPECT_EQ(lista[1].instrucao, kEmailAposentado);  // not built in
  EXPECT_EQ(lista[2].instrucao, kEmailAposentado);  // a retired text of another key
  EXPECT_EQ(pasta.ler(pasta / "estilos.json"), arquivo);  // nothing written at load
}

// Letters are lowercased, known accents are folded, and each run of other characters becomes one
// hyphen, trimmed at the ends. Ñ and ø are not folded, so they act as separators: "Ñandu" gives
// "andu". A name with nothing usable falls back to "estilo", and a taken key gets a number from 2
// up, as "Prompt" does. "E-mail" keeps its hyphen and so does not clash with "email".
TEST(Estilos, NovoId) {
  const ListaDeEstilos padrao = estilos_padrao();
  const std::pair<const char*, const char*> casos[] = {
      {"Estilo novo", "estilo-novo"},          {"Café & Chá", "cafe-cha"},
      {"  Reunião do Time  ", "reuniao-do-time"}, {"ÉPICO", "epico"},
      {"Ñandu", "andu"},                       {"Smørrebrød", "sm-rrebr-d"},
      {"!!!", "estilo"},                       {"Prompt", "prompt-2"},
      {"E-mail", "e-mail"},                    {"", "estilo"},
  };
  for (const auto& [nome, chave] : casos) EXPECT_EQ(gerar_id_de_estilo(nome, padrao), chave) << nome;
  ListaDeEstilos com_estilo = padrao;
  com_estilo.push_back({"estilo", "x", "", false, "", {}});
  EXPECT_EQ(gerar_id_de_estilo("", com_estilo), "estilo-2");
  com_estilo.push_back({"estilo-2", "x", "", false, "", {}});
  EXPECT_EQ(gerar_id_de_estilo("???", com_estilo), "estilo-3");
}

TEST(Estilos, NovoIdDeUmNomeEnormeTemTamanhoLimitado) {
  const ListaDeEstilos padrao = estilos_padrao();
  const std::string longo(1024 * 1024, 'a');
  EXPECT_EQ(gerar_id_de_estilo(longo, padrao), std::string(kMaiorIdDeEstilo, 'a'));
  // A cut that ends on a separator drops it; a cut key already taken still gets its number.
  const std::string palavras = std::string(kMaiorIdDeEstilo - 1, 'b') + " e mais " + longo;
  // The space after the b's becomes a hyphen at exactly the last position allowed, so the cut key
  // is one character short of the limit.
  const std::string cortada(kMaiorIdDeEstilo - 1, 'b');
  EXPECT_EQ(gerar_id_de_estilo(palavras, padrao), cortada);
  ListaDeEstilos com_estilo = padrao;
  com_estilo.push_back({cortada, "x", "", false, "", {}});
  // The number is added after the cut, so this key is one character longer than kMaiorIdDeEstilo;
  // the limit holds for the base, not for the suffixed key.
  EXPECT_EQ(gerar_id_de_estilo(palavras, com_estilo), cortada + "-2");
  EXPECT_EQ(gerar_id_de_estilo(std::string(kMaiorIdDeEstilo, 'c') + "d", padrao), std::string(kMaiorIdDeEstilo, 'c'));
}

// Without rules the instruction is returned untouched, outer spaces included. With rules, a blank
// line, the header and one trimmed line per rule follow it.
TEST(Instrucao, RegrasComCabecalhoECruIntocado) {
  Estilo e{"meu", "Meu", "  Faz assim.  ", false, "", {}};
  EXPECT_EQ(instrucao_do_estilo(e), "  Faz assim.  ");
  e.aprendidos = {"  B ", "C"};
  EXPECT_EQ(instrucao_do_estilo(e),
            "  Faz assim.  \n\nO que eu ja te corrigi antes, e vale sempre:\n- B\n- C");
  // A blank instruction is left out along with its separator, so the text starts at the header. A
  // blank rule is not skipped and leaves an empty "- " item.
  e.instrucao = " \n ";
  e.aprendidos = {"so uma", "   "};
  EXPECT_EQ(instrucao_do_estilo(e), "O que eu ja te corrigi antes, e vale sempre:\n- so uma\n- ");
  // The cru style ignores rules even when it holds some, so its instruction stays empty.
  Estilo cru = estilos_padrao()[4];
  cru.aprendidos = {"nunca"};
  EXPECT_EQ(instrucao_do_estilo(cru), "");
}

// Rules are trimmed, then compared with those already there; a blank or repeated one returns
// false. The cru style learns nothing.
TEST(Instrucao, AprenderRegraNoEstilo) {
  Estilo e{"meu", "Meu", "", false, "", {"Sem gíria"}};
  EXPECT_FALSE(aprender_regra_no_estilo(e, "   "));
  EXPECT_FALSE(aprender_regra_no_estilo(e, " SEM GíRIA "));  // ASCII case only
  EXPECT_TRUE(aprender_regra_no_estilo(e, "Sem GÍria"));     // é against É is a new rule
  EXPECT_EQ(e.aprendidos.back(), "Sem GÍria");
  Estilo cru{"cru", "Sem limpeza", "", true, "", {}};
  EXPECT_FALSE(aprender_regra_no_estilo(cru, "qualquer"));

  Estilo cheio{"meu", "Meu", "", false, "", {}};
  // Twelve rules are more than learning keeps. The new one makes 13 and only the last 8 remain, so
  // r1 to r5 are dropped, oldest first.
  for (int k = 1; k <= 12; ++k) cheio.aprendidos.push_back("r" + std::to_string(k));
  EXPECT_TRUE(aprender_regra_no_estilo(cheio, "nova"));
  EXPECT_EQ(cheio.aprendidos, (std::vector<std::string>{"r6", "r7", "r8", "r9", "r10", "r11", "r12", "nova"}));
}

// The commands get their folder, list and callbacks as arguments, so the fixture passes recorders
// for the bar and the events. It starts from the built-ins in memory, with no estilos.json on
// disk.
struct ComandosDeEstilos : ::testing::Test {
  teste::PastaTemporaria pasta;
  GuardaDeEstilos estilos{{}, estilos_padrao()};
  std::vector<ListaDeEstilos> barras;
  std::vector<std::pair<std::string, json::Valor>> eventos;
  AtualizarBarra barra = [this](const ListaDeEstilos& l) { barras.push_back(l); };
  sincronia::Emissor emitir = [this](std::string_view e, const json::Valor& v) { eventos.emplace_back(e, v); };
  std::filesystem::path dados() const { return pasta / "dados"; }
};

// A built-in missing from the saved list comes back at the end, even after the user's own entries.
// The second "prompt" stays, since saving does not merge equal keys.
TEST_F(ComandosDeEstilos, SalvarSemLegendaDevolveLegendaNoFim) {
  ListaDeEstilos novos = estilos_padrao();
  novos.erase(novos.begin() + 3);
  novos.push_back({"prompt", "Outro prompt", "x", false, "", {}});
  ASSERT_TRUE(salvar_estilos(dados(), estilos, novos, barra));
  const ListaDeEstilos guardada = estilos.copia();
  EXPECT_EQ(ids(guardada), (std::vector<std::string>{"prompt", "whatsapp", "email", "cru", "prompt", "legenda"}));
  EXPECT_EQ(guardada.back(), estilos_padrao()[3]);
  // The file, its copy in the Vozelo folder, the list in memory and the one given to the bar must
  // all be the completed list, not the one passed in. Saving also leaves a sync mark for
  // "estilos".
  EXPECT_EQ(json::ler_de_texto<ListaDeEstilos>(pasta.ler(dados() / "estilos.json")).value(), guardada);
  EXPECT_EQ(pasta.ler(pasta / "Vozelo" / "estilos.json"), pasta.ler(dados() / "estilos.json"));
  EXPECT_TRUE(sincronia::carregar_marcas(dados()).contains("estilos"));
  ASSERT_EQ(barras.size(), 1u);
  EXPECT_EQ(barras[0], guardada);
  EXPECT_EQ(ler_estilos(estilos).value(), json::Conversor<ListaDeEstilos>::escrever(guardada));
  // Each mode is a pair of key and name, in list order. The 42 characters stop inside the second
  // name, enough to show the shape.
  EXPECT_EQ(json::compacto(listar_modos(estilos).value()).substr(0, 42),
            R"([["prompt","Prompt de IA"],["whatsapp","Wh)");
}

// Restoring resets a built-in's name, instruction and quando but keeps its learned rules. The
// user's own style passes through unchanged.
TEST_F(ComandosDeEstilos, RestaurarVoltaOsTextosEGuardaAsRegras) {
  ListaDeEstilos mudada = estilos_padrao();
  mudada[0].nome = "Meu prompt";
  mudada[0].instrucao = "outro";
  mudada[0].quando = "sempre";
  mudada[0].aprendidos = {"r1"};
  mudada.push_back({"meu", "Meu", "m", false, "q", {"x"}});
  estilos.trocar(mudada);
  const auto resposta = restaurar_estilos(dados(), estilos, barra);
  ASSERT_TRUE(resposta);
  ListaDeEstilos esperada = estilos_padrao();
  esperada[0].aprendidos = {"r1"};
  esperada.push_back(mudada.back());
  EXPECT_EQ(estilos.copia(), esperada);
  // The answer carries the same list that was written, so the caller need not read it again.
  EXPECT_EQ(json::bonito(*resposta), pasta.ler(dados() / "estilos.json"));
}

TEST_F(ComandosDeEstilos, AprenderRegraGuardaEmiteERecusa) {
  auto r = aprender_regra(dados(), estilos, "email", "  Sempre assine Ana  ", emitir);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, json::Valor(true));
  EXPECT_EQ(estilos.copia()[2].aprendidos, std::vector<std::string>{"Sempre assine Ana"});
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].first, "vozelo:estilos");
  // The event carries the full list of styles, not just the new rule.
  EXPECT_EQ(eventos[0].second, json::Conversor<ListaDeEstilos>::escrever(estilos.copia()));

  // With the file removed, a refusal that still saved would be seen by the file coming back. An
  // unknown key, cru and a repeated rule are answers of false, not errors.
  std::filesystem::remove(dados() / "estilos.json");
  EXPECT_EQ(aprender_regra(dados(), estilos, "nao-existe", "x", emitir).value(), json::Valor(false));
  EXPECT_EQ(aprender_regra(dados(), estilos, "cru", "x", emitir).value(), json::Valor(false));
  EXPECT_EQ(aprender_regra(dados(), estilos, "email", "sempre ASSINE ana", emitir).value(), json::Valor(false));
  EXPECT_FALSE(base::existe(dados() / "estilos.json"));
  EXPECT_EQ(eventos.size(), 1u);
}

// A regular file stands where the data folder's parent should be, so every write fails. The
// commands must then return an error and leave the list in memory as it was, with no call to the
// bar and no event; otherwise the program would show a change that is lost at the next start.
TEST_F(ComandosDeEstilos, PastaSemEscritaRecusaENaoMudaNada) {
  pasta.escrever(pasta / "arquivo", "x");
  const auto bloqueada = pasta / "arquivo" / "dados";
  const ListaDeEstilos antes = estilos.copia();
  ListaDeEstilos novos = antes;
  novos[0].nome = "Mudou";
  const auto r = salvar_estilos(bloqueada, estilos, novos, barra);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_FALSE(restaurar_estilos(bloqueada, estilos, barra));
  EXPECT_FALSE(aprender_regra(bloqueada, estilos, "email", "nova regra", emitir));
  EXPECT_EQ(estilos.copia(), antes);
  EXPECT_EQ(ler_estilos(estilos).value(), json::Conversor<ListaDeEstilos>::escrever(antes));
  EXPECT_TRUE(barras.empty());
  EXPECT_TRUE(eventos.empty());
}

// Both entries with the key "prompt" survive a save and a load, giving six styles. Lookup by key
// takes the first, so the user's entry placed ahead hides the built-in. An unknown key gives an
// empty instruction.
TEST_F(ComandosDeEstilos, DoisEstilosDeMesmaChaveValeOPrimeiro) {
  ListaDeEstilos lista = estilos_padrao();
  lista.insert(lista.begin(), {"prompt", "Meu prompt", "primeiro", false, "", {"r"}});
  ASSERT_TRUE(salvar_estilos(dados(), estilos, lista, barra));
  EXPECT_EQ(estilos.copia().size(), 6u);
  EXPECT_EQ(carregar_estilos(dados()).size(), 6u);
  EXPECT_EQ(instrucao_do_modo(estilos, "prompt"), "primeiro\n\nO que eu ja te corrigi antes, e vale sempre:\n- r");
  EXPECT_EQ(instrucao_do_modo(estilos, "nao-existe"), "");
}

// The command checks against the list held in memory: "WhatsApp" reduces to the built-in key
// whatsapp, so it gets the suffix.
TEST_F(ComandosDeEstilos, NovoIdContraALista) {
  EXPECT_EQ(novo_id_de_estilo(estilos, "WhatsApp").value(), json::Valor("whatsapp-2"));
}

}  // namespace
}  // namespace vozelo::estilos
