// The bar window over the window-system double: set-up from the settings, the show path the dictation
// takes, the topmost watcher driven by hand, re-creation, adjust mode and the commands.
#include <gtest/gtest.h>

#include <algorithm>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/relogio_manual.hpp"
#include "barra/barra.hpp"
#include "barra/comandos.hpp"
#include "base/json.hpp"
#include "plataforma/teste/agendador_manual.hpp"
#include "plataforma/teste/aplicacao_falsa.hpp"
#include "plataforma/teste/janelas_falsas.hpp"

namespace vozelo::barra {
namespace {

using namespace std::chrono_literals;
using plataforma::teste::JanelaFalsa;

// Requests match as whole strings, argument included: "manter_no_topo" alone would not count
// "manter_no_topo:true".
std::size_t contar(const std::vector<std::string>& pedidos, std::string_view p) {
  return static_cast<std::size_t>(std::count(pedidos.begin(), pedidos.end(), p));
}

// A bar with its doubles, on a 1920 × 1080 monitor whose work area is 1040 high at scale 1.25. The
// sources capture this object, so it must stay where it was built. The bar is declared last and so
// is destroyed first, while the doubles it refers to are still alive.
struct Mundo {
  teste::PastaTemporaria pasta;
  plataforma::teste::AplicacaoFalsa aplicacao;
  plataforma::teste::JanelasFalsas janelas;
  plataforma::teste::AgendadorManual tarefas;
  teste::RelogioManual relogio;
  base::Protegido<lib::Config> config;
  base::Protegido<estilos::ListaDeEstilos> estilos{estilos::estilos_padrao()};
  bool liberado = true;
  bool em_curso = false;
  std::shared_ptr<Barra> barra;

  Mundo() {
    janelas.definir_monitor(plataforma::Monitor{{0, 0, 1920, 1040}, 1.25});
    janelas.definir_monitores({{0, 0, 1920, 1080}});
    FontesDaBarra f;
    f.config = [this] { return config.copia(); };
    f.estilos = [this] { return estilos.copia(); };
    f.ditado_liberado = [this] { return liberado; };
    f.ditado_em_curso = [this] { return em_curso; };
    barra = Barra::nova(aplicacao, &janelas, &janelas, tarefas, relogio, std::move(f));
  }
  JanelaFalsa* janela() { return janelas.falsa("barra"); }
  // Scheduling only posts the work, and running the posted queue carries it out. Called again, it
  // acts as a settings save on a running bar.
  void montar() {
    barra->agendar_criar(config.copia());
    aplicacao.rodar_postadas();
  }
  // Payloads of one event in the order they were delivered, as JSON text, so an extra or repeated
  // delivery fails the comparison.
  std::vector<std::string> eventos(std::string_view nome) {
    std::vector<std::string> v;
    for (const auto& e : janelas.entregues())
      if (e.evento == nome) v.push_back(e.dados);
    return v;
  }
};

TEST(BarraTeste, CriadaPelasConfiguracoes) {
  Mundo m;
  m.config.com([](lib::Config& c) { c.barra_ancora = "topo-direita"; });
  m.barra->agendar_criar(m.config.copia());
  EXPECT_EQ(m.janela(), nullptr) << "the window work waits for the main loop";
  m.aplicacao.rodar_postadas();
  JanelaFalsa* j = m.janela();
  ASSERT_NE(j, nullptr);
  const auto& a = j->atributos();
  EXPECT_EQ(a.pagina, "barra.html");
  EXPECT_EQ(a.titulo, "Vozelo");
  // The size is given unscaled, while the position below is in physical pixels.
  EXPECT_EQ(std::pair(a.largura, a.altura), std::pair(392, 112));
  EXPECT_TRUE(a.sem_moldura && a.transparente && a.sempre_no_topo && a.ignora_mouse);
  // The window is created hidden and shown by a later request, once it has been placed.
  EXPECT_FALSE(a.redimensionavel || a.visivel || a.focada || a.na_barra_de_tarefas);
  // At 1.25 the bar is 490 wide and its margin of 10 becomes 12, so x = 1920 - 490 - 12 = 1418.
  EXPECT_EQ(j->posicao_externa(), (plataforma::Posicao{1418, 12}));
  EXPECT_TRUE(j->esta_visivel());
  // The last three requests must come in this order: shown, kept on top, then raised.
  const auto p = j->pedidos();
  EXPECT_EQ(std::vector<std::string>(p.end() - 3, p.end()),
            (std::vector<std::string>{"mostrar", "manter_no_topo:true", "elevar"}));
  EXPECT_EQ(m.eventos("vozelo:barra"),
            std::vector<std::string>{
                R"({"atalho":"Win+Alt","modo":"prompt","modo_rotulo":"Prompt de IA","sempre":true,"tema":"escuro"})"});
}

// The window is still created before dictation is released, so that a dictation can show it; it is
// just kept hidden.
TEST(BarraTeste, AntesDoOnboardingFicaEscondida) {
  Mundo m;
  m.liberado = false;
  m.montar();
  ASSERT_NE(m.janela(), nullptr);
  EXPECT_FALSE(m.janela()->esta_visivel());
  EXPECT_EQ(contar(m.janela()->pedidos(), "esconder"), 1u);
}

// Before the presentation released dictation the bar shows only the dictation that asked for it: a set-up in
// the middle of it (the panel mounting, a settings save, a stalled window replaced) keeps it on screen until
// its result has rested, and then it hides again; a dictation that starts as the last one rests keeps it.
TEST(BarraTeste, AntesDoOnboardingMostraSoODitadoQueAPediu) {
  Mundo m;
  m.liberado = false;
  m.montar();
  const auto visivel = [&] { return m.janela()->esta_visivel(); };
  // The flag goes up before the show, as a set-up asks it whether a dictation is under way.
  m.em_curso = true;
  m.barra->mostrar();
  m.aplicacao.rodar_postadas();
  EXPECT_TRUE(visivel());
  m.montar();
  EXPECT_TRUE(visivel()) << "a set-up hid the bar of a recording";
  m.em_curso = false;  // the outcome is out; the page still shows it
  m.montar();
  EXPECT_TRUE(visivel()) << "a set-up hid the bar's result";
  // Resting ends the claim of that dictation, so the set-up that follows must leave the bar
  // hidden.
  m.barra->repousar();
  m.aplicacao.rodar_postadas();
  EXPECT_FALSE(visivel());
  m.montar();
  EXPECT_FALSE(visivel());

  m.barra->mostrar();
  m.aplicacao.rodar_postadas();
  m.barra->repousar();  // the last result rests just as the next dictation has started
  // The flag changes after the rest was posted but before it runs. The bar stays only because the
  // posted work looks at the dictation when it runs, not when it was asked.
  m.em_curso = true;
  m.aplicacao.rodar_postadas();
  EXPECT_TRUE(visivel());

  // Released, resting leaves the bar where it is (its page draws nothing while idle).
  Mundo liberada;
  liberada.montar();
  liberada.barra->mostrar();
  liberada.barra->repousar();
  liberada.aplicacao.rodar_postadas();
  EXPECT_TRUE(liberada.janela()->esta_visivel());
}

TEST(BarraTeste, DesligadaDestroiEReligadaVoltaNoLugar) {
  Mundo m;
  m.montar();
  // This pointer is read after the window is destroyed, so the double has to keep old windows and
  // their request logs.
  JanelaFalsa* velha = m.janela();
  m.config.com([](lib::Config& c) { c.barra_ligada = false; });
  m.montar();
  EXPECT_EQ(m.janela(), nullptr);
  EXPECT_EQ(contar(velha->pedidos(), "destruir"), 1u);
  m.config.com([](lib::Config& c) { c.barra_ligada = true; });
  m.montar();
  ASSERT_NE(m.janela(), nullptr);
  EXPECT_NE(m.janela(), velha);
  EXPECT_TRUE(m.janela()->esta_visivel());
  // Bottom centre: x = (1920 - 490) / 2 = 715 and y = 1040 - 140 - 12 = 888.
  EXPECT_EQ(m.janela()->posicao_externa(), (plataforma::Posicao{715, 888}));
}

// A saved 0,0 means no position, and 2500,300 lies on no monitor, so both fall back to bottom
// centre. At 1900,1070 only a corner shows, and the bar is pulled in using 392 × 112: 1920 - 392 =
// 1528 and 1080 - 112 = 968. The limit is the whole monitor, not the work area.
TEST(BarraTeste, LivreForaDosMonitoresVoltaAoPadrao) {
  struct Caso {
    std::int32_t x, y;
    plataforma::Posicao esperada;
  } casos[] = {{0, 5, {0, 5}}, {0, 0, {715, 888}}, {2500, 300, {715, 888}}, {1900, 1070, {1528, 968}}};
  for (const auto& c : casos) {
    Mundo m;
    m.config.com([&](lib::Config& k) {
      k.barra_ancora = "livre";
      k.barra_x = c.x;
      k.barra_y = c.y;
    });
    m.montar();
    EXPECT_EQ(m.janela()->posicao_externa(), c.esperada) << c.x << "," << c.y;
  }
}

TEST(BarraTeste, SumidaERecriadaNoLugarDaAncora) {
  Mundo m;
  m.montar();
  // The window goes away without the bar being told; the next show has to find that out and build
  // a new one.
  m.janelas.sumir("barra");
  testing::internal::CaptureStderr();
  m.barra->mostrar();
  m.aplicacao.rodar_postadas();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[barra] a janela tinha sumido, recriando\n");
  ASSERT_NE(m.janela(), nullptr);
  EXPECT_EQ(m.janela()->posicao_externa(), (plataforma::Posicao{715, 888}));
  EXPECT_TRUE(m.janela()->esta_visivel());
}

TEST(BarraTeste, Vigia) {
  Mundo m;
  m.montar();
  JanelaFalsa* j = m.janela();
  const auto elevacoes = [&] { return contar(j->pedidos(), "elevar"); };
  m.barra->mostrar();
  m.barra->mostrar();  // one watcher, whatever the number of shows
  m.aplicacao.rodar_postadas();
  // Each show raises the window by itself, so the count starts after them and what follows comes
  // from the watcher.
  const std::size_t antes = elevacoes();
  // A cycle lasts 700 ms: nothing at 699, one raise at 700. A second watcher from the second show
  // would make it two.
  m.tarefas.avancar(699ms);
  m.aplicacao.rodar_postadas();
  EXPECT_EQ(elevacoes(), antes);
  m.tarefas.avancar(1ms);
  m.aplicacao.rodar_postadas();
  EXPECT_EQ(elevacoes(), antes + 1);
  // Resting and showing again before the next cycle: still one raise per cycle.
  m.barra->repousar();
  m.barra->mostrar();
  m.aplicacao.rodar_postadas();
  // Counted again because the new show raised the window too. A cycle left over from before the
  // rest must not add its own raise.
  const std::size_t depois_de_mostrar = elevacoes();
  m.tarefas.avancar(700ms);
  m.aplicacao.rodar_postadas();
  EXPECT_EQ(elevacoes(), depois_de_mostrar + 1);
  m.barra->repousar();
  // Ten cycles' worth of time brings no raise, as resting ends the watcher.
  m.tarefas.avancar(7s);
  m.aplicacao.rodar_postadas();
  EXPECT_EQ(elevacoes(), depois_de_mostrar + 1);
  EXPECT_EQ(m.tarefas.atrasadas(), 0u);
}

TEST(BarraTeste, VigiaSeAposentaDepoisDeNovecentosCiclos) {
  Mundo m;
  m.montar();
  const std::size_t antes = contar(m.janela()->pedidos(), "elevar");
  m.barra->mostrar();
  m.aplicacao.rodar_postadas();
  testing::internal::CaptureStderr();
  // The watcher is still active after 899 cycles and retires on the 900th, after 900 × 700 ms =
  // 630 s. The hour that follows must add neither a raise nor a second message.
  m.tarefas.avancar(700ms * 899);
  m.aplicacao.rodar_postadas();
  EXPECT_TRUE(m.barra->vigia_ativo());
  m.tarefas.avancar(700ms);
  m.aplicacao.rodar_postadas();
  m.tarefas.avancar(1h);
  m.aplicacao.rodar_postadas();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[barra] o vigia do topo se aposentou por tempo\n");
  EXPECT_FALSE(m.barra->vigia_ativo());
  // The show itself raised once; the watcher 900 times.
  EXPECT_EQ(contar(m.janela()->pedidos(), "elevar"), antes + 1 + 900);
}

TEST(BarraTeste, EsconderParaOVigia) {
  Mundo m;
  m.montar();
  m.barra->mostrar();
  m.barra->esconder();
  // The watcher stops at once, while hiding the window waits for the main loop. The show posted
  // earlier runs first and the hide after it, so the bar ends up hidden.
  EXPECT_FALSE(m.barra->vigia_ativo());
  m.aplicacao.rodar_postadas();
  EXPECT_FALSE(m.janela()->esta_visivel());
}

TEST(BarraTeste, PinturaAtrasadaRecriaAJanela) {
  Mundo m;
  m.config.com([](lib::Config& c) { c.barra_ancora = "topo"; });
  m.montar();
  JanelaFalsa* velha = m.janela();
  m.barra->mostrar();
  m.aplicacao.rodar_postadas();
  // The time runs from the show to the paint report, and 5001 ms is already late. The 16 passed
  // below is the page's own render time and plays no part in that.
  m.relogio.avancar(5001ms);
  testing::internal::CaptureStderr();
  barra_pintou(*m.barra, 16);
  EXPECT_EQ(m.janela(), velha) << "the command does not wait for the replacement";
  m.aplicacao.rodar_postadas();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[barra] pintou TARDE: 5001 ms do pedido ate a tela\n"
            "[barra] o compositor parou: recriando a janela no lugar dela\n");
  EXPECT_EQ(contar(velha->pedidos(), "destruir"), 1u);
  ASSERT_NE(m.janela(), nullptr);
  EXPECT_NE(m.janela(), velha);
  EXPECT_TRUE(m.janela()->esta_visivel());
  // The replacement goes back to the top anchor: x = 715 and y = 12, the scaled margin.
  EXPECT_EQ(m.janela()->posicao_externa(), (plataforma::Posicao{715, 12}));
}

TEST(BarraTeste, PinturaSemPedidoNaoRecria) {
  Mundo m;
  m.montar();
  JanelaFalsa* j = m.janela();
  testing::internal::CaptureStderr();
  // The value does not fit a signed 32-bit integer, so the log shows it held at 2147483647.
  barra_pintou(*m.barra, 4'000'000'000u);
  m.barra->mostrar();
  // After 11 s the show no longer waits for a paint, so this one is unmatched and the window
  // stays. The same wait of 6 s in the next test still counts as late.
  m.relogio.avancar(11s);  // the page was busy and painted nothing for this show
  barra_pintou(*m.barra, 9);
  m.aplicacao.rodar_postadas();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[barra] pintou sem pedido casado (2147483647 ms de render)\n"
            "[barra] pintou sem pedido casado (9 ms de render)\n");
  EXPECT_EQ(m.janela(), j);
}

// Only a show the page answers with a paint is matched with the next paint. The page reports a paint when it
// turns from resting to showing; a show that lands on a page already showing a result, an error or a
// transcription, or one in adjust mode, is answered by none, and the mode notice that comes seconds later
// must not read as a stalled window.
TEST(BarraTeste, SoOPedidoQueEsperaPinturaECasado) {
  // The cases differ in whether the last show found the page at rest. In the first, the second
  // "mostrar" lands on a page already showing, expects no paint, and the one 6 s later is
  // unmatched. With "repousa" before that second "mostrar", the same paint is 6000 ms late and the
  // window is replaced.
  struct Caso {
    const char* nome;
    std::vector<std::string_view> passos;
    std::string diario;
    bool recriada;
  } casos[] = {
      {"um ditado sobre o resultado, depois o aviso de modo",
       {"mostrar", "pintou", "mostrar", "repousa", "6s", "pintou"},
       "[barra] pintou em 0 ms\n[barra] pintou sem pedido casado (9 ms de render)\n", false},
      {"um aviso de modo sem ditado, e um ditado sobre ele",
       {"pintou", "mostrar", "repousa", "6s", "pintou"},
       "[barra] pintou sem pedido casado (9 ms de render)\n[barra] pintou sem pedido casado (9 ms de render)\n",
       false},
      {"entrar e sair do ajuste, depois o aviso de modo",
       {"ajuste", "fim_do_ajuste", "6s", "pintou"},
       "[barra] pintou sem pedido casado (9 ms de render)\n", false},
      {"um ditado no meio do ajuste pinta",
       {"pintou", "ajuste", "mostrar", "6s", "pintou"},
       "[barra] pintou sem pedido casado (9 ms de render)\n"
       "[barra] pintou TARDE: 6000 ms do pedido ate a tela\n"
       "[barra] o compositor parou: recriando a janela no lugar dela\n",
       true},
      {"depois do repouso, um pedido atrasado ainda troca a janela",
       {"mostrar", "pintou", "repousa", "mostrar", "6s", "pintou"},
       "[barra] pintou em 0 ms\n[barra] pintou TARDE: 6000 ms do pedido ate a tela\n"
       "[barra] o compositor parou: recriando a janela no lugar dela\n",
       true},
      {"uma janela nova comeca em repouso",
       {"pintou", "sumir", "mostrar", "mostrar", "6s", "pintou"},
       "[barra] pintou sem pedido casado (9 ms de render)\n[barra] a janela tinha sumido, recriando\n"
       "[barra] pintou TARDE: 6000 ms do pedido ate a tela\n"
       "[barra] o compositor parou: recriando a janela no lugar dela\n",
       true},
  };
  for (const auto& c : casos) {
    Mundo m;
    m.montar();
    testing::internal::CaptureStderr();
    JanelaFalsa* antes = nullptr;
    for (std::string_view passo : c.passos) {
      if (passo == "mostrar") m.barra->mostrar();
      if (passo == "pintou") {
        // Taken at each paint, before the command runs. Since every case ends with a paint, the
        // final comparison sees only a replacement made by that last one, not the one caused by
        // "sumir".
        antes = m.janela();
        barra_pintou(*m.barra, 9);
      }
      if (passo == "repousa") barra_repousa(*m.barra);
      if (passo == "ajuste") barra_ajustar(*m.barra, m.config, true);
      if (passo == "fim_do_ajuste") barra_ajustar(*m.barra, m.config, false);
      if (passo == "sumir") m.janelas.sumir("barra");
      // The manual clock moves in this step alone, which is why a paint right after its show logs
      // 0 ms.
      if (passo == "6s") m.relogio.avancar(6s);
      // Posted work runs after every step, so a replacement or a rest has taken effect before the
      // next step.
      m.aplicacao.rodar_postadas();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diario) << c.nome;
    EXPECT_EQ(m.janela() != antes, c.recriada) << c.nome;
  }
}

TEST(BarraTeste, ModoDeAjuste) {
  Mundo m;
  m.montar();
  m.janelas.sumir("barra");  // closed by the system: adjust mode makes it again
  barra_ajustar(*m.barra, m.config, true);
  m.aplicacao.rodar_postadas();
  JanelaFalsa* j = m.janela();
  ASSERT_NE(j, nullptr);
  auto p = j->pedidos();
  // The bar normally lets the mouse through; it must catch it while being adjusted, and leaving
  // the mode gives that back.
  EXPECT_EQ(contar(p, "ignorar_mouse:false"), 1u);
  EXPECT_TRUE(j->esta_visivel());
  EXPECT_TRUE(m.barra->vigia_ativo());
  barra_ajustar(*m.barra, m.config, false);
  m.aplicacao.rodar_postadas();
  // The log is read again because the earlier copy does not grow with new requests.
  p = j->pedidos();
  EXPECT_EQ(contar(p, "ignorar_mouse:true"), 1u);
  EXPECT_TRUE(j->esta_visivel());
  EXPECT_FALSE(m.barra->vigia_ativo());
  EXPECT_EQ(m.eventos("vozelo:barra-ajuste"), (std::vector<std::string>{"true", "false"}));
}

TEST(BarraTeste, AjusteComABarraDesligada) {
  Mundo m;
  m.montar();
  // The setting changes without a new set-up, so the window still exists. The command must go by
  // the setting: it posts nothing and sends no event.
  m.config.com([](lib::Config& c) { c.barra_ligada = false; });
  barra_ajustar(*m.barra, m.config, true);
  EXPECT_EQ(m.aplicacao.postadas(), 0u);
  EXPECT_TRUE(m.eventos("vozelo:barra-ajuste").empty());
}

// The settings commit as the bar's command sees it: the change applied to a copy, installed only when the
// write (here: `falha`, or nothing) went through.
struct CommitDeTeste {
  // A reference to the live settings. The returned commit also points back to this object, so both
  // must outlive the call.
  base::Protegido<lib::Config>& config;
  std::optional<std::string> falha;
  lib::MudancaDaConfig commit() {
    return {[this](const std::function<void(lib::Config&)>& mudar) -> std::expected<void, std::string> {
      lib::Config nova = config.copia();
      mudar(nova);
      // The failure returns before the swap, so the shared settings keep their old values.
      if (falha) return std::unexpected(*falha);
      config.trocar(std::move(nova));
      return {};
    }};
  }
};

TEST(BarraTeste, FixarPosicao) {
  Mundo m;
  CommitDeTeste commit{m.config, std::nullopt};
  // Having no window is not an error: the result is a success that holds no position.
  EXPECT_EQ(barra_fixar_posicao(*m.barra, commit.commit()), std::nullopt);
  EXPECT_EQ(barra_area(*m.barra), std::nullopt);
  m.montar();
  (void)m.janela()->mover({300, 411});
  const auto r = barra_fixar_posicao(*m.barra, commit.commit());
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, std::pair(300, 411));
  const auto c = m.config.copia();
  // Fixing a position also switches the anchor to "livre", as the other anchors ignore saved
  // coordinates.
  EXPECT_EQ(std::tuple(c.barra_ancora, c.barra_x, c.barra_y), std::tuple(std::string("livre"), 300, 411));
  EXPECT_EQ(barra_area(*m.barra), (AreaDaBarra{0, 0, 1920, 1040}));
}

TEST(BarraTeste, FixarPosicaoMeioForaDaTelaGuardaOndeElaCabe) {
  struct Caso {
    plataforma::Posicao solta, fixada;
  } casos[] = {{{1700, 1000}, {1528, 968}}, {{-50, 500}, {0, 500}}, {{600, -30}, {600, 0}}};
  for (const auto& c : casos) {
    Mundo m;
    CommitDeTeste commit{m.config, std::nullopt};
    m.montar();
    (void)m.janela()->mover(c.solta);
    const auto r = barra_fixar_posicao(*m.barra, commit.commit());
    // Two levels are checked: the commit succeeded, and there was a window to take a position
    // from.
    ASSERT_TRUE(r && *r);
    EXPECT_EQ(**r, std::pair(c.fixada.x, c.fixada.y)) << c.solta.x << "," << c.solta.y;
    // The window moves to the corrected place as well, so the screen and the settings agree. For
    // 1700,1000 that is 1920 - 392 = 1528 and 1080 - 112 = 968.
    EXPECT_EQ(m.janela()->posicao_externa(), c.fixada);
    const auto k = m.config.copia();
    EXPECT_EQ(std::pair(k.barra_x, k.barra_y), std::pair(c.fixada.x, c.fixada.y));
  }
}

// Monitors that change while the program runs: the bar is placed again, by its anchor or its free position.
TEST(BarraTeste, MonitoresQueMudamRecolocamABarra) {
  // The first case follows the anchor: x = (1280 - 392) / 2 = 444, y = 400 + 800 - 112 - 10 =
  // 1078. In the second the saved place is off the smaller monitor, so the bar goes to bottom
  // centre, with y = 770 - 112 - 10 = 648. In the third part of it still shows, and it is pulled
  // in to 1280 - 392 = 888 and 800 - 112 = 688.
  struct Caso {
    const char* nome;
    const char* ancora;
    plataforma::Posicao salva;
    plataforma::Monitor principal;
    std::vector<plataforma::Retangulo> todos;
    plataforma::Posicao esperada;
  } casos[] = {
      {"âncora, monitor movido para baixo", "rodape", {}, {{0, 400, 1280, 800}, 1.0}, {{0, 400, 1280, 800}}, {444, 1078}},
      {"livre, monitor encolhido por baixo dela", "livre", {1241, 1078}, {{0, 0, 1280, 770}, 1.0},
       {{0, 0, 1280, 800}}, {444, 648}},
      {"livre, monitor encolhido sob parte dela", "livre", {1100, 700}, {{0, 0, 1280, 770}, 1.0},
       {{0, 0, 1280, 800}}, {888, 688}},
  };
  for (const auto& c : casos) {
    Mundo m;
    m.janelas.definir_monitor(plataforma::Monitor{{0, 0, 1920, 1170}, 1.0});
    m.janelas.definir_monitores({{0, 0, 1920, 1200}});
    m.config.com([&](lib::Config& k) {
      k.barra_ancora = c.ancora;
      k.barra_x = c.salva.x;
      k.barra_y = c.salva.y;
    });
    m.montar();
    // The bar is placed again within this call; no posted work has to run before the check.
    m.janelas.mudar_monitores(c.principal, c.todos);
    EXPECT_EQ(m.janela()->posicao_externa(), c.esperada) << c.nome;
  }
}

TEST(BarraTeste, FixarPosicaoSemPoderGravar) {
  Mundo m;
  m.montar();
  (void)m.janela()->mover({-20, 7});
  const lib::Config antes = m.config.copia();
  CommitDeTeste commit{m.config, "disco cheio"};
  // The commit's error text reaches the caller unchanged.
  EXPECT_EQ(barra_fixar_posicao(*m.barra, commit.commit()),
            (std::expected<std::optional<std::pair<std::int32_t, std::int32_t>>, std::string>(
                std::unexpected(std::string("disco cheio")))));
  EXPECT_EQ(m.config.copia(), antes);
}

TEST(BarraTeste, LerPerfil) {
  Mundo m;
  // No style has this id, so the label falls back to the id itself.
  m.config.com([](lib::Config& c) { c.modo = "removido"; });
  EXPECT_EQ(base::json::compacto(base::json::Conversor<PerfilBarra>::escrever(ler_perfil_barra(m.config, m.estilos))),
            R"({"atalho":"Win+Alt","modo":"removido","modo_rotulo":"removido","sempre":true,"tema":"escuro"})");
}

TEST(BarraTeste, SemJanelasNadaAcontece) {
  plataforma::teste::AplicacaoFalsa aplicacao;
  plataforma::teste::AgendadorManual tarefas;
  teste::RelogioManual relogio;
  // With no window system and no sources, every call must return quietly and the queries answer
  // with nothing.
  auto b = Barra::nova(aplicacao, nullptr, nullptr, tarefas, relogio, {});
  b->agendar_criar({});
  b->mostrar();
  b->ajustar(true);
  aplicacao.rodar_postadas();
  EXPECT_EQ(barra_area(*b), std::nullopt);
  EXPECT_EQ(b->posicao(), std::nullopt);
}

TEST(BarraTeste, TrabalhoPostadoDepoisDoFimNaoFazNada) {
  Mundo m;
  m.barra->agendar_criar(m.config.copia());
  m.barra->mostrar();
  // The posted work must not keep the bar alive: if it did, running it would create the window.
  // The second that passes afterwards is longer than a watcher cycle.
  m.barra.reset();
  m.aplicacao.rodar_postadas();
  m.tarefas.avancar(1s);
  EXPECT_EQ(m.janela(), nullptr);
}

}  // namespace
}  // namespace vozelo::barra
