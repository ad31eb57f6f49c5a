/*
 * Drives the per-place mode map through its commands and checks three things after a change: the
 * answer returned to the caller, the map held in memory and the file on disk. A command takes an
 * app or site key, changes the map, writes it and answers with the lists of every style, which the
 * helpers flatten to short strings. Later tests feed visited places to the recorder that suggests
 * automatic mode, and follow a manual mode choice that overrides the map until the dictation moves
 * elsewhere. The guards carry state from call to call, so the steps inside a test depend on their
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "apoio/pasta_temporaria.hpp"
#include "automatico/comandos.hpp"
#include "automatico/mapa.hpp"
#include "base/arquivo.hpp"

namespace vozelo::automatico {
namespace {

namespace json = base::json;

// "chave:embutido" of every entry of one mode's list.
std::vector<std::string> resumo(const json::Valor& modos, std::string_view modo) {
  // The lookups are dereferenced unchecked, so the mode must be present in the answer. The suffix
  // tells a built-in entry (":e") from one the user added (":u").
  std::vector<std::string> saida;
  for (const auto& item : *modos.membro(modo)->lista())
    saida.push_back(*item.membro("chave")->texto() + (*item.membro("embutido")->booleano() ? ":e" : ":u"));
  return saida;
}

bool tem(const std::vector<std::string>& lista, const std::string& x) {
  return std::ranges::find(lista, x) != lista.end();
}

// Googletest builds a new fixture for each test, so every test starts with an empty map, the
// default styles and its own temporary folder.
struct Automatico : ::testing::Test {
  teste::PastaTemporaria pasta;
  GuardaDoMapa mapa;
  estilos::GuardaDeEstilos estilos{{}, estilos::estilos_padrao()};
  std::filesystem::path dados() const { return pasta / "dados"; }
};

TEST_F(Automatico, ArquivoDoMapa) {
  // A byte order mark and an unknown key are tolerated, and a missing list reads as empty. A pair
  // with one element, a repeated key or text that is not JSON discards the whole map instead of
  // part of it.
  const std::pair<const char*, MapaDoUsuario> casos[] = {
      {"\xEF\xBB\xBF{\"meus\":[[\"a\",\"email\"]],\"x\":1}", MapaDoUsuario{{{"a", "email"}}, {}}},
      {R"({"desligados":["gmail"]})", MapaDoUsuario{{}, {"gmail"}}},
      {R"({"meus":[["a"]]})", MapaDoUsuario{}},
      {R"({"meus":[],"meus":[]})", MapaDoUsuario{}},
      {"corrompido", MapaDoUsuario{}},
  };
  for (const auto& [conteudo, esperado] : casos) {
    pasta.escrever(dados() / "automatico.json", conteudo);
    EXPECT_EQ(carregar_automatico(dados()), esperado) << conteudo;
  }
  ASSERT_TRUE(gravar_automatico(dados(), MapaDoUsuario{{{"a", "email"}}, {"b"}}));
  // The text is compared exactly: two-space indent, "meus" before "desligados", and no newline at
  // the end.
  EXPECT_EQ(pasta.ler(dados() / "automatico.json"),
            "{\n  \"meus\": [\n    [\n      \"a\",\n      \"email\"\n    ]\n  ],\n  \"desligados\": [\n    \"b\"\n  ]\n}");
  // One save leaves a second, identical copy in the "Vozelo" folder beside the data folder.
  EXPECT_EQ(pasta.ler(pasta / "Vozelo" / "automatico.json"), pasta.ler(dados() / "automatico.json"));
  EXPECT_FALSE(base::existe(dados() / "sincronia.json"));
}

TEST_F(Automatico, CicloDeColocarETirar) {
  // The key is trimmed and lower-cased before it is stored, so "  Notion.EXE " becomes
  // "notion.exe", while the display name in the answer is "Notion".
  auto r = app_no_modo(dados(), mapa, estilos, "  Notion.EXE ", "email");
  ASSERT_TRUE(r);
  EXPECT_EQ(mapa.copia().meus, (std::vector<std::pair<std::string, std::string>>{{"notion.exe", "email"}}));
  auto email = resumo(*r, "email");
  EXPECT_EQ(email.back(), "notion.exe:u");
  EXPECT_EQ(*(*r->membro("email")->lista()).back().membro("nome")->texto(), "Notion");

  // code.exe is built into "prompt". Giving it to "email" must take it out of the built-in list,
  // or one app would appear under two modes.
  r = app_no_modo(dados(), mapa, estilos, "code.exe", "email");
  ASSERT_TRUE(r);
  EXPECT_FALSE(tem(resumo(*r, "prompt"), "code.exe:e"));
  EXPECT_TRUE(tem(resumo(*r, "email"), "code.exe:u"));

  // Dropping the user's entry alone would let the built-in one come back, so the key also goes to
  // "desligados" and the place then has no mode.
  r = app_fora_do_modo(dados(), mapa, estilos, "code.exe");
  ASSERT_TRUE(r);
  EXPECT_FALSE(tem(resumo(*r, "email"), "code.exe:u"));
  EXPECT_FALSE(tem(resumo(*r, "prompt"), "code.exe:e"));
  EXPECT_EQ(mapa.copia().desligados, std::vector<std::string>{"code.exe"});
  EXPECT_EQ(modo_do_lugar({"code.exe", ""}, mapa.copia()), std::nullopt);

  // Back in its built-in mode, the app is listed as built-in again and its "desligados" mark is
  // cleared.
  r = app_no_modo(dados(), mapa, estilos, "code.exe", "prompt");
  ASSERT_TRUE(r);
  EXPECT_TRUE(tem(resumo(*r, "prompt"), "code.exe:e"));
  EXPECT_TRUE(mapa.copia().desligados.empty());

  // notion.exe has no built-in entry to silence, so removing it leaves nothing in "desligados".
  r = app_fora_do_modo(dados(), mapa, estilos, "notion.exe");
  ASSERT_TRUE(r);
  EXPECT_TRUE(mapa.copia().desligados.empty());
  EXPECT_EQ(carregar_automatico(dados()), mapa.copia());
}

TEST_F(Automatico, SiteNoutroModoEListaDeCadaEstilo) {
  estilos::ListaDeEstilos lista = estilos::estilos_padrao();
  lista.push_back({"meu", "Meu", "", false, "", {}});
  estilos.trocar(lista);
  // A site is a key like an app. The user's choice wins over the built-in "email" entry, and
  // modo_do_lugar finds the site by the window title, not by msedge.exe.
  const auto r = app_no_modo(dados(), mapa, estilos, "gmail", "prompt");
  ASSERT_TRUE(r);
  EXPECT_TRUE(tem(resumo(*r, "prompt"), "gmail:u"));
  EXPECT_FALSE(tem(resumo(*r, "email"), "gmail:e"));
  // A style with no apps still gets its own empty list, including the style added above.
  EXPECT_TRUE(resumo(*r, "cru").empty());
  EXPECT_TRUE(resumo(*r, "meu").empty());
  EXPECT_EQ(r->objeto()->size(), 6u);
  EXPECT_EQ(modo_do_lugar({"msedge.exe", "Gmail - Microsoft Edge"}, mapa.copia()), "prompt");
}

// A blank key counts as success: the map stays as it was, yet the file is written.
TEST_F(Automatico, ChaveEmBrancoNaoMudaOMapaMasEscreve) {
  ASSERT_TRUE(app_no_modo(dados(), mapa, estilos, "   ", "email"));
  EXPECT_EQ(mapa.copia(), MapaDoUsuario{});
  EXPECT_TRUE(base::existe(dados() / "automatico.json"));
}

TEST_F(Automatico, PastaSemEscritaRecusaEMemoriaFica) {
  pasta.escrever(pasta / "arquivo", "x");
  // The parent of this path is a regular file, so the folder cannot be created and the write fails
  // on any account.
  const auto bloqueada = pasta / "arquivo" / "dados";
  const auto r = app_no_modo(bloqueada, mapa, estilos, "notion.exe", "email");
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_FALSE(app_fora_do_modo(bloqueada, mapa, estilos, "code.exe"));
  // A failed write must leave memory as it was, or the running map would differ from what the next
  // start loads.
  EXPECT_EQ(mapa.copia(), MapaDoUsuario{});
  EXPECT_TRUE(tem(resumo(apps_dos_modos(mapa, estilos).value(), "prompt"), "code.exe:e"));
}

TEST_F(Automatico, LugaresVistos) {
  GuardaDeLugares lugares;
  const Lugar visitas[] = {
      {"chrome.exe", "Caixa - Gmail - Google Chrome"}, {"msedge.exe", "Gmail - Microsoft Edge"},
      {"chrome.exe", "Planilha A - Google Chrome"},     {"chrome.exe", "Planilha B - Google Chrome"},
      {"cursor.exe", "x"},                             {"notion.exe", "y"},
      {"chrome.exe", "(2)"},
  };
  std::atomic<bool> feita{false};
  lib::Config ja_sugeriu;
  // With the suggestion already recorded as made, the two empty callbacks below are not needed.
  ja_sugeriu.sugeriu_automatico = true;
  for (const Lugar& l : visitas) anotar_lugar_e_sugerir(l, lugares, feita, ja_sugeriu, {}, {});
  ASSERT_TRUE(app_no_modo(dados(), mapa, estilos, "notion.exe", "nao-e-estilo"));
  const json::Valor r = lugares_vistos(lugares, mapa, estilos).value();
  // Seven visits give five entries: Gmail in two browsers is one place, and the title "(2)" names
  // none. The mode shows its style's label, null when there is none, or the raw id when no style
  // has it.
  EXPECT_EQ(json::compacto(r),
            R"([{"chave":"gmail","nome":"Gmail","modo_hoje":"E-mail"},)"
            R"({"chave":"planilha a","nome":"Planilha A","modo_hoje":null},)"
            R"({"chave":"planilha b","nome":"Planilha B","modo_hoje":null},)"
            R"({"chave":"cursor.exe","nome":"Cursor","modo_hoje":"Prompt de IA"},)"
            R"({"chave":"notion.exe","nome":"Notion","modo_hoje":"nao-e-estilo"}])");
}

TEST_F(Automatico, RotuloDoLugar) {
  mapa.trocar(MapaDoUsuario{{{"notion.exe", "nao-e-estilo"}}, {}});
  EXPECT_EQ(rotulo_do_lugar({"cursor.exe", ""}, mapa, estilos), "Prompt de IA");
  EXPECT_EQ(rotulo_do_lugar({"notion.exe", ""}, mapa, estilos), "nao-e-estilo");
  EXPECT_EQ(rotulo_do_lugar({"chrome.exe", "Nova guia"}, mapa, estilos), std::nullopt);
}

TEST(Sugestao, EmitidaUmaVez) {
  GuardaDeLugares lugares;
  std::atomic<bool> feita{false};
  lib::Config config;
  std::vector<std::string> eventos;
  const SalvarConfig salvar = [&](lib::Config nova) -> std::expected<void, std::string> {
    config = nova;
    return {};
  };
  const lib::Emissor emitir = [&](std::string_view e, const json::Valor& v) {
    eventos.push_back(std::string(e) + "=" + json::compacto(v));
  };
  // notion.exe has no mode, and code.exe and cursor.exe share "prompt". The suggestion needs a
  // second distinct mode, which whatsapp.exe brings.
  anotar_lugar_e_sugerir({"notion.exe", "a"}, lugares, feita, config, salvar, emitir);
  anotar_lugar_e_sugerir({"code.exe", "a"}, lugares, feita, config, salvar, emitir);
  anotar_lugar_e_sugerir({"cursor.exe", "b"}, lugares, feita, config, salvar, emitir);  // one mode so far
  EXPECT_TRUE(eventos.empty());
  anotar_lugar_e_sugerir({"whatsapp.exe", "c"}, lugares, feita, config, salvar, emitir);
  EXPECT_EQ(eventos, std::vector<std::string>{"sugere-automatico=null"});
  EXPECT_TRUE(config.sugeriu_automatico);
  anotar_lugar_e_sugerir({"outlook.exe", "d"}, lugares, feita, config, salvar, emitir);
  EXPECT_EQ(eventos.size(), 1u);
  EXPECT_EQ(lugares.copia().size(), 5u);
}

TEST(Sugestao, FalhaAoSalvarNaoRepeteNemSugereComAutomaticoLigado) {
  GuardaDeLugares lugares;
  std::atomic<bool> feita{false};
  lib::Config config;
  int eventos = 0;
  const SalvarConfig falha = [](lib::Config) -> std::expected<void, std::string> {
    return std::unexpected("Permissão negada");
  };
  const lib::Emissor emitir = [&](std::string_view, const json::Valor&) { ++eventos; };
  // The failing save leaves config unmarked, so it is the shared flag that holds three calls to
  // one event.
  anotar_lugar_e_sugerir({"cursor.exe", ""}, lugares, feita, config, falha, emitir);
  anotar_lugar_e_sugerir({"slack.exe", ""}, lugares, feita, config, falha, emitir);
  anotar_lugar_e_sugerir({"olk.exe", ""}, lugares, feita, config, falha, emitir);
  EXPECT_EQ(eventos, 1);

  GuardaDeLugares outros;
  std::atomic<bool> feita_outros{false};
  lib::Config ligado;
  ligado.modo_automatico = true;
  // With automatic mode on there is nothing to suggest, but places are still recorded. The one
  // without an executable is skipped, hence two of three.
  anotar_lugar_e_sugerir({"cursor.exe", ""}, outros, feita_outros, ligado, falha, emitir);
  anotar_lugar_e_sugerir({"slack.exe", ""}, outros, feita_outros, ligado, falha, emitir);
  anotar_lugar_e_sugerir({"", "sem exe"}, outros, feita_outros, ligado, falha, emitir);
  EXPECT_EQ(eventos, 1);
  EXPECT_EQ(outros.copia().size(), 2u);
}

TEST(ModoDoDitado, ExcecaoManualValeNoLugarAteOutroLugar) {
  GuardaDoMapa mapa;
  GuardaDaExcecao excecao;
  GuardaDoUltimoApp ultimo;
  std::vector<std::string> eventos;
  const lib::Emissor emitir = [&](std::string_view e, const json::Valor& v) {
    eventos.push_back(std::string(e) + "=" + json::compacto(v));
  };
  lib::Config atual;
  atual.modo_automatico = true;
  lib::Config nova = atual;
  nova.modo = "email";

  anotar_excecao_manual(atual, nova, ultimo, excecao, emitir);  // no dictation yet
  EXPECT_FALSE(excecao.copia().has_value());

  const Lugar cursor{"cursor.exe", "projeto"}, whats{"whatsapp.exe", "conversa"};
  ultimo.trocar(cursor);
  EXPECT_EQ(modo_do_ditado(atual, cursor, excecao, mapa), "prompt");
  // Neither a change of theme nor a new mode saved together with automatic mode switched off
  // counts as a manual exception.
  lib::Config so_tema = atual;
  so_tema.tema = "claro";
  anotar_excecao_manual(atual, so_tema, ultimo, excecao, emitir);
  lib::Config desligado = nova;
  desligado.modo_automatico = false;
  anotar_excecao_manual(atual, desligado, ultimo, excecao, emitir);
  EXPECT_TRUE(eventos.empty());

  anotar_excecao_manual(atual, nova, ultimo, excecao, emitir);
  EXPECT_EQ(eventos, std::vector<std::string>{"automatico-excecao=\"email\""});
  // The exception keeps the executable and the mode, not the window title.
  EXPECT_EQ(excecao.copia(), (Excecao{std::in_place, "cursor.exe", "email"}));
  EXPECT_EQ(modo_do_ditado(nova, cursor, excecao, mapa), "email");
  // Dictating in another place drops the exception for good, so the return to cursor.exe gives the
  // map's "prompt" again.
  EXPECT_EQ(modo_do_ditado(nova, whats, excecao, mapa), "whatsapp");
  EXPECT_FALSE(excecao.copia().has_value());
  EXPECT_EQ(modo_do_ditado(nova, cursor, excecao, mapa), "prompt");
  EXPECT_EQ(modo_do_ditado(nova, {"notion.exe", ""}, excecao, mapa), "email");  // the settings' mode

  lib::Config manual;  // automatic mode off: the settings' mode, the exception untouched
  manual.modo = "legenda";
  excecao.trocar(Excecao{std::in_place, "x.exe", "email"});
  EXPECT_EQ(modo_do_ditado(manual, cursor, excecao, mapa), "legenda");
  EXPECT_TRUE(excecao.copia().has_value());
}

}  // namespace
}  // namespace vozelo::automatico
