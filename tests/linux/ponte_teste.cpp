// The page bridge through real WebKitGTK windows: test pages served on vozelo:// call the real dispatcher
// and report what their promises gave; one event reaches two windows.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <vector>

#include "apoio/arquivos.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/relogio_manual.hpp"
#include "base/json.hpp"
#include "base/tarefas.hpp"
#include "apoio/despachante_do_app.hpp"
#include "nucleo/aplicativo.hpp"
#include "app/comandos.hpp"
#include "app/facilidades.hpp"
#include "lib/eventos.hpp"
#include "app/inicio.hpp"
#include "app/janelas_do_app.hpp"
#include "app/vigia.hpp"
#include "sistema/comandos.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "lib/resguardo.hpp"
#include "plataforma/linux/janelas_gtk.hpp"
#include "plataforma/teste/aplicacao_falsa.hpp"

namespace vozelo {
namespace {

using base::json::Valor;
using namespace std::chrono_literals;

// Loads small test pages in real WebKitGTK windows and lets their script call commands through the
// message handler, as the front end would. The fixture catches the messages named "relatorio" and
// stores them with the window's label; other names go on to the real dispatcher. A test opens a
// page, turns the main loop until the reports it expects have arrived, and then compares their
// JSON. Window events, navigation, the blank-screen watchdog and text scaling are tested with the
// same windows. One promise holds back a slow command, so that the order of replies can be
// checked.
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Every test address serves this same document; the script decides what to do from
// location.pathname.
const char kPagina[] = R"(<!doctype html><html><head><meta charset="utf-8"><script src="/teste.js"></script></head><body></body></html>)";

// Every call unwraps the envelope as the front end's bridge does; the results go back in one report.
const char kTeste[] = R"(
(async function () {
  const m = window.webkit.messageHandlers.vozelo;
  const chamar = async (cmd, args) => JSON.parse(await m.postMessage(JSON.stringify({cmd, args})));
  const relatar = (args) => m.postMessage(JSON.stringify({cmd: 'relatorio', args}));
  window.__vozelo_evento = (nome, dados) => relatar({evento: nome, dados});
  if (location.pathname === '/shell.html') {
    const s = {};
    s.versao = await chamar('plugin:app|versao', {});
    s.fora = await chamar('abrir_url', {url: 'https://example.invalid/'});
    s.maximizar = await chamar('plugin:janela|alternar_maximizada', {});
    s.nada = await chamar('plugin:nada|x', {});
    relatar(s);
    return;
  }
  if (location.pathname === '/tamanho.html') { relatar({largura: innerWidth, altura: innerHeight}); return; }
  if (location.pathname !== '/chamadas.html') { relatar({pronta: true}); return; }
  const r = {};
  r.ler = await chamar('ler_config', {});
  r.salvar = await chamar('salvar_config', {nova: {tema: 'claro'}});
  r.desconhecido = await chamar('ler_Config', {});
  r.sem_chave = await chamar('tocar_som', {});
  r.tipo = await chamar('tocar_som', {nome: true});
  r.torta = JSON.parse(await m.postMessage('{"args":{}}'));
  // This page has no meta tag: only the policy the scheme serves can stop evaluated script.
  r.avaliar = (() => { try { return eval('"rodou"'); } catch (e) { return e.name; } })();
  const ordem = [];
  const lenta = chamar('o_que_aprendi', {antes: 'devagar', depois: 'x'}).then((v) => { ordem.push('tarefa'); return v; });
  r.rapida = await chamar('listar_ancoras', {}).then((v) => { ordem.push('sincrona'); return v; });
  r.lenta = await lenta;
  r.ordem = ordem;
  relatar(r);
})();
)";

// Stands in for the embedded pages. Four addresses share one document, the script has its own, and
// anything else gives nothing.
std::optional<plataforma::Pagina> paginas_de_teste(std::string_view caminho) {
  if (caminho == "/chamadas.html" || caminho == "/ouvinte.html" || caminho == "/shell.html" || caminho == "/tamanho.html")
    return plataforma::Pagina{bytes(kPagina), "text/html; charset=utf-8"};
  if (caminho == "/teste.js") return plataforma::Pagina{bytes(kTeste), "text/javascript; charset=utf-8"};
  return std::nullopt;
}

using vozelo::teste::ler;

class PonteTeste : public ::testing::Test {
 protected:
  // Registers the real commands first, then a slow one, and puts a filter in front of the
  // dispatcher for the page's reports. The application's data lives in the temporary folder, so
  // the configuration starts from its defaults.
  PonteTeste()
      : janelas_(paginas_de_teste),
        app_(aplicacao_, tarefas_, &janelas_, nullptr, nullptr, processo_, relogio_),
        despachante_(tarefas_, [this] { return app_.ler_estado(); }, &app_) {
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    EXPECT_TRUE(gtk);
    app_.guardar_estado(std::make_unique<nucleo::AppState>(raiz_ / "dados"));
    app::registrar_comandos_do_nucleo(despachante_);
    sistema::registrar_comandos(despachante_);
    app::registrar_comandos_do_shell(despachante_);
    // A slow task command: it answers only after the page's synchronous call has been answered.
    despachante_.registrar_comando("o_que_aprendi", [this](const std::string& antes, const std::string&) {
      // A promise gives its future once, so this command can run once per test; a second call
      // would throw.
      liberar_.get_future().wait();
      return antes;
    });
    janelas_.ao_comando([this](std::string nome, base::json::Valor args, std::string rotulo,
                               plataforma::Janelas::Responder responder) {
      // Reports stop here and are acknowledged at once, so the page's promise settles without a
      // command of that name existing.
      if (nome == "relatorio") {
        relatorios_.emplace_back(rotulo, std::move(args));
        responder(true, "null");
        return;
      }
      // Read before the name is moved into the call below.
      const bool libera = nome == "listar_ancoras";
      app::despachar_da_pagina(despachante_, std::move(nome), std::move(args), std::move(rotulo),
                               std::move(responder));
      // Set after the dispatch has returned, which puts the synchronous reply ahead of the slow
      // one. A promise accepts one value, so a test that sets it itself must not also call
      // listar_ancoras.
      if (libera) liberar_.set_value();
    });
  }

  // Runs the main loop until the condition holds; the limit only keeps a broken build from hanging.
  bool rodar_ate(const std::function<bool()>& condicao) {
    const auto limite = std::chrono::steady_clock::now() + 60s;
    // Without this 20 ms tick the blocking iteration could sleep past the time limit, or miss a
    // condition changed outside the loop.
    const guint acorda = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!condicao() && std::chrono::steady_clock::now() < limite) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(acorda);
    return condicao();
  }

  // A failed assertion here leaves this helper and not the test; the wait that follows in the test
  // then fails as well.
  void abrir(const char* rotulo, const char* pagina) {
    plataforma::AtributosDeJanela a;
    a.rotulo = rotulo;
    a.pagina = pagina;
    ASSERT_TRUE(janelas_.criar(a).has_value());
  }

  // app_ and despachante_ refer to the members declared before them, so this order has to be kept.
  // The scheduler is the real one here, unlike the hand-driven one that the watchdog test creates.
  teste::PastaTemporaria raiz_;
  plataforma::teste::AplicacaoFalsa aplicacao_;
  base::Tarefas tarefas_;
  teste::RelogioManual relogio_;
  nucleo::ValoresDoProcesso processo_;
  plataforma::JanelasGtk janelas_;
  nucleo::Aplicativo app_;
  teste::DespachanteDoApp despachante_;
  std::promise<void> liberar_;
  std::vector<std::pair<std::string, Valor>> relatorios_;
};

TEST_F(PonteTeste, ChamadasDaPaginaRecebemOsValoresEOsTextosExatos) {
  abrir("main", "chamadas.html");
  ASSERT_TRUE(rodar_ate([&] { return !relatorios_.empty(); }));
  const Valor& r = relatorios_[0].second;
  EXPECT_EQ(relatorios_[0].first, "main");
  // The page reads before it saves, and the data folder is new, so the answer must be the default
  // configuration.
  EXPECT_EQ(base::json::compacto(*r.membro("ler")->membro("ok")), lib::serializar_config(lib::Config{}));
  EXPECT_TRUE(r.membro("salvar")->membro("ok")->e_nulo());
  lib::Config claro;
  claro.tema = "claro";
  // The page sent the theme alone; the file must hold that theme with defaults for everything
  // else. The copy in the safeguard folder has to match it.
  EXPECT_EQ(ler(raiz_ / "dados" / "config.json"), lib::texto_do_arquivo_de_config(claro));
  EXPECT_EQ(ler(lib::pasta_de_resguardo(raiz_ / "dados") / "config.json"), lib::texto_do_arquivo_de_config(claro));
  // Command names are case-sensitive: the capital C makes this a different, unknown name.
  EXPECT_EQ(*r.membro("desconhecido")->membro("erro"), Valor("Command ler_Config not found"));
  EXPECT_EQ(*r.membro("sem_chave")->membro("erro"),
            Valor("invalid args `nome` for command `tocar_som`: command tocar_som missing required key nome"));
  EXPECT_EQ(*r.membro("tipo")->membro("erro"),
            Valor("invalid args `nome` for command `tocar_som`: tipo inválido: booleano true, esperava um texto"));
  EXPECT_EQ(*r.membro("torta")->membro("erro"), Valor("mensagem da página sem o nome do comando"));
  // The exception's name proves that the evaluation was blocked; had it run, the value would be
  // "rodou".
  EXPECT_EQ(*r.membro("avaliar"), Valor("EvalError"));
  EXPECT_EQ(r.membro("rapida")->membro("ok")->lista()->size(), 7u);
  EXPECT_EQ(*r.membro("lenta")->membro("ok"), Valor("devagar"));
  // The slow call was sent first but finishes second, so a waiting task does not hold up later
  // calls from the same page.
  EXPECT_EQ(base::json::compacto(*r.membro("ordem")), R"(["sincrona","tarefa"])");
}

// The shell's reserved names travel the real bridge like commands, with the calling window's label; a page
// cannot open an address outside the allow-list.
TEST_F(PonteTeste, FacilidadesDoShellPelaPonteDaPagina) {
  // Released in advance, because this page does not make the call that would release the slow
  // command.
  liberar_.set_value();
  abrir("notepad", "shell.html");
  ASSERT_TRUE(rodar_ate([&] { return !relatorios_.empty(); }));
  const Valor& r = relatorios_[0].second;
  // Compared with the build's own version constant, so a version change needs no edit here.
  EXPECT_EQ(*r.membro("versao")->membro("ok"), Valor(VOZELO_VERSAO));
  EXPECT_EQ(*r.membro("fora")->membro("erro"), Valor("endereço fora da lista"));
  // A successful command without a result reaches the page as null under "ok".
  EXPECT_TRUE(r.membro("maximizar")->membro("ok")->e_nulo());
  EXPECT_EQ(*r.membro("nada")->membro("erro"), Valor("Command plugin:nada|x not found"));
}

TEST_F(PonteTeste, UmEventoChegaAsDuasJanelas) {
  liberar_.set_value();
  abrir("main", "ouvinte.html");
  abrir("notepad", "ouvinte.html");
  // Each page reports after installing its event function, so two reports mean that both can hear.
  // An event sent earlier could be lost.
  ASSERT_TRUE(rodar_ate([&] { return relatorios_.size() == 2; }));
  relatorios_.clear();
  Valor dados = base::json::Objeto{};
  // The quotes and the accent must survive both the JSON and the script that carries it into the
  // page.
  dados.por("texto", "olá \"mundo\"").por("n", 3);
  lib::emitir(janelas_, "vozelo:notas", dados);
  ASSERT_TRUE(rodar_ate([&] { return relatorios_.size() == 2; }));
  // The windows may answer in either order, so the reports are looked up by label.
  std::map<std::string, Valor> por_janela(relatorios_.begin(), relatorios_.end());
  for (const char* rotulo : {"main", "notepad"}) {
    ASSERT_TRUE(por_janela.contains(rotulo)) << rotulo;
    EXPECT_EQ(*por_janela[rotulo].membro("evento"), Valor("vozelo:notas"));
    EXPECT_EQ(*por_janela[rotulo].membro("dados"), dados);
  }
}

TEST_F(PonteTeste, PedidoDeFecharDoSistemaSoEscondeAJanela) {
  liberar_.set_value();
  // Closing is decided by the application's own handler; it must be connected before the request
  // is made.
  janelas_.ao_evento([this](plataforma::Janela& j, plataforma::EventoDeJanela& e) {
    app::tratar_evento_de_janela(app_, j, e);
  });
  abrir("main", "ouvinte.html");
  ASSERT_TRUE(rodar_ate([&] { return relatorios_.size() == 1; }));
  plataforma::Janela* j = janelas_.achar("main");
  ASSERT_NE(j, nullptr);
  EXPECT_TRUE(*j->visivel());
  GList* todas = gtk_window_list_toplevels();
  // Asks as the title bar's close button would. The request is handled by the main loop, hence the
  // wait below.
  for (GList* i = todas; i; i = i->next)
    if (gtk_widget_get_visible(GTK_WIDGET(i->data))) gtk_window_close(GTK_WINDOW(i->data));
  // Frees the list and not the windows in it.
  g_list_free(todas);
  ASSERT_TRUE(rodar_ate([&] { return !*j->visivel(); }));
  // The same object is still registered under its label, so the window was hidden and not
  // destroyed and can be shown again.
  EXPECT_EQ(janelas_.achar("main"), j);
  EXPECT_TRUE(j->mostrar().has_value());
  EXPECT_TRUE(*j->visivel());
}

TEST_F(PonteTeste, NavegacaoParaForaDoProgramaERecusada) {
  liberar_.set_value();
  std::vector<std::pair<std::string, bool>> decisoes;
  // Observes from before the first load; the decisions of that load are cleared further down, so
  // index 0 is the foreign address.
  janelas_.observar_navegacao([&](std::string_view uri, bool permitida) { decisoes.emplace_back(uri, permitida); });
  abrir("main", "ouvinte.html");
  ASSERT_TRUE(rodar_ate([&] { return relatorios_.size() == 1; }));
  decisoes.clear();
  plataforma::Janela* j = janelas_.achar("main");
  ASSERT_TRUE(j->rodar_script("location.href = 'https://example.invalid/painel.html';").has_value());
  ASSERT_TRUE(rodar_ate([&] { return !decisoes.empty(); }));
  EXPECT_EQ(decisoes[0], std::make_pair(std::string("https://example.invalid/painel.html"), false));
  // The page is still the program's and still heard.
  ASSERT_TRUE(j->rodar_script("window.webkit.messageHandlers.vozelo.postMessage(JSON.stringify("
                              "{cmd: 'relatorio', args: {onde: location.href}}));")
                  .has_value());
  ASSERT_TRUE(rodar_ate([&] { return relatorios_.size() == 2; }));
  // By the time this answer arrives no further decision has been recorded: the refused address was
  // asked for once.
  EXPECT_EQ(decisoes.size(), 1u);
  EXPECT_EQ(*relatorios_[1].second.membro("onde"), Valor("vozelo://app/ouvinte.html"));
}

// A panel that never mounts, visible: the watchdog (its delays fired by hand) reloads it exactly once.
TEST_F(PonteTeste, PainelQueNuncaMontaRecarregaUmaVez) {
  liberar_.set_value();
  plataforma::teste::AgendadorManual relogios;
  // A second application over the same windows, driven by the manual clock, so the watchdog's
  // delays pass without real waiting.
  nucleo::Aplicativo app(aplicacao_, relogios, &janelas_, nullptr, nullptr, processo_, relogio_);
  abrir("main", "ouvinte.html");  // reports each load, never calls front_montou
  ASSERT_TRUE(rodar_ate([&] { return relatorios_.size() == 1; }));
  testing::internal::CaptureStderr();
  app::vigiar_tela_branca(app);
  // The first deadline passes. The step after it runs what was posted to the application, and the
  // page's second report then proves the reload.
  relogios.avancar(15s);
  aplicacao_.rodar_postadas();
  ASSERT_TRUE(rodar_ate([&] { return relatorios_.size() == 2; }));  // the reload
  // The second check finds the page still not mounted and gives up. The extra hour shows that no
  // later reload was scheduled.
  relogios.avancar(12s);
  relogios.avancar(1h);
  aplicacao_.rodar_postadas();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[tela] BRANCA: 15s com a janela visivel e o front nao montou; recarregando\n"
            "[tela] BRANCA de novo depois do reload; nao vou insistir\n");
  // Nothing is left waiting: the watchdog ends after its one retry instead of rescheduling itself.
  EXPECT_EQ(relogios.atrasadas(), 0u);
  EXPECT_EQ(relatorios_.size(), 2u);
}

// The panel's window on a desktop whose fonts are set larger (Xft.dpi 120 and 144; GTK's setting is what the
// desktop's settings daemon changes): the page gets the size it wants where the 1280 × 800 screen has room
// for it at that zoom, otherwise what the screen leaves, and the window stays on the screen.
TEST_F(PonteTeste, APaginaDoPainelCabeNaTelaEmCadaEscalaDoTexto) {
  liberar_.set_value();
  // Sizes are in page pixels, and the zoom is dpi / 96. At 120 it is 1.25: 980 takes 1225 screen
  // pixels and fits in 1280, but 700 would take 875 of 800, so the height drops to 592, which
  // takes 740. At 144 it is 1.5: 980 would take 1470, so the width drops too, to 837, about 1256
  // on screen.
  struct Caso {
    int dpi, largura, altura;
  } casos[] = {{96, 980, 700}, {120, 980, 592}, {144, 837, 485}};
  for (const auto& c : casos) {
    // GTK stores this setting in 1024ths of a dot per inch, so 120 becomes 122880.
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", c.dpi * 1024, nullptr);
    relatorios_.clear();
    // Takes the real panel's attributes and changes the page alone, so the sizes and limits under
    // test are the program's own.
    plataforma::AtributosDeJanela a = app::janela_principal();
    a.pagina = "tamanho.html";
    auto janela = janelas_.criar(a);
    ASSERT_TRUE(janela.has_value());
    ASSERT_TRUE(rodar_ate([&] { return !relatorios_.empty(); })) << c.dpi;
    EXPECT_EQ(base::json::compacto(relatorios_.front().second),
              fmt::format(R"({{"largura":{},"altura":{}}})", c.largura, c.altura)) << c.dpi;
    const auto tamanho = (*janela)->tamanho_externo();
    const auto tela = janelas_.monitor_principal();
    ASSERT_TRUE(tamanho && tela);
    // The outer size is compared with the work area, which leaves out space reserved by desktop
    // panels.
    EXPECT_LE(tamanho->largura, tela->area_de_trabalho.largura) << c.dpi;
    EXPECT_LE(tamanho->altura, tela->area_de_trabalho.altura) << c.dpi;
    (void)(*janela)->destruir();
    // Destruction finishes in the main loop, and the next case uses the same label, so the old
    // window must be gone first.
    rodar_ate([&] { return janelas_.achar("main") == nullptr; });
  }
  // The setting belongs to the whole process; leaving 144 would change the zoom in tests that run
  // later.
  g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", 96 * 1024, nullptr);
}

}  // namespace
}  // namespace vozelo
