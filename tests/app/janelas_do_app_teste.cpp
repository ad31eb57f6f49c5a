// Close, focus, tray and second-launch handling against the window and tray doubles.
#include <gtest/gtest.h>

#include "apoio/mundo_do_app.hpp"
#include "app/janelas_do_app.hpp"

namespace vozelo::app {
using namespace lib;
namespace {

using plataforma::EventoDaBandeja;
using plataforma::EventoDeJanela;
using Pedidos = std::vector<std::string>;

// Three windows, with their events sent through tratar_evento_de_janela. disparar returns the
// event as the handler left it, and each window double keeps the list of requests made to it, so a
// test can check both the answer to an event and what was asked of the window.
class JanelasDoAppTeste : public ::testing::Test {
 protected:
  JanelasDoAppTeste() {
    // The event is passed by reference because the handler replies by changing it: setting
    // cancelar_fechamento is what keeps a window from closing.
    m_.janelas.ao_evento([this](plataforma::Janela& j, EventoDeJanela& e) { tratar_evento_de_janela(m_.app, j, e); });
    for (const char* r : {"main", "barra", "notepad"}) {
      plataforma::AtributosDeJanela a;
      a.rotulo = r;
      (void)m_.janelas.criar(a);
    }
  }
  plataforma::teste::JanelaFalsa& principal() { return *m_.janelas.falsa("main"); }

  teste::MundoDoApp m_;
};

TEST_F(JanelasDoAppTeste, PedidoDeFecharEscondeQualquerJanela) {
  for (const char* r : {"main", "barra", "notepad"}) {
    const auto e = m_.janelas.disparar(r, {EventoDeJanela::Tipo::pedido_de_fechar});
    EXPECT_TRUE(e.cancelar_fechamento) << r;
    EXPECT_EQ(m_.janelas.falsa(r)->pedidos(), Pedidos{"esconder"}) << r;
  }
}

TEST_F(JanelasDoAppTeste, FecharCancelaMesmoQuandoEsconderFalha) {
  // A failed hide must not decide the outcome: without the cancellation the close would go ahead,
  // and the window would be gone for the next launch or tray click.
  principal().falhar(true);
  EXPECT_TRUE(m_.janelas.disparar("main", {EventoDeJanela::Tipo::pedido_de_fechar}).cancelar_fechamento);
}

TEST_F(JanelasDoAppTeste, FocoDaPrincipalSegueONivelEODiario) {
  nucleo::AppState& estado = m_.com_estado();
  testing::internal::CaptureStderr();
  m_.janelas.disparar("main", {EventoDeJanela::Tipo::foco, true});
  EXPECT_TRUE(estado.janela_principal_focada.load());
  m_.janelas.disparar("barra", {EventoDeJanela::Tipo::foco, true});
  // A window other than main losing the focus must leave the flag set; the log below holds no line
  // for barra or notepad either.
  m_.janelas.disparar("notepad", {EventoDeJanela::Tipo::foco, false});
  EXPECT_TRUE(estado.janela_principal_focada.load());
  m_.janelas.disparar("main", {EventoDeJanela::Tipo::foco, false});
  EXPECT_FALSE(estado.janela_principal_focada.load());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[janela] principal ganhou o foco\n[janela] principal perdeu o foco\n");
  EXPECT_TRUE(principal().pedidos().empty());
}

TEST_F(JanelasDoAppTeste, FocoAntesDoEstadoNaoFazNada) {
  testing::internal::CaptureStderr();
  // com_estado has not been called, so there is no state whose flag could be set, and the handler
  // leaves without logging.
  m_.janelas.disparar("main", {EventoDeJanela::Tipo::foco, true});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(JanelasDoAppTeste, AbrirDeNovoMostraDesminimizaEFocaAPrincipal) {
  principal().definir_visivel(false);
  principal().minimizar();
  ao_abrir_de_novo(m_.app, {"--qualquer", "coisa"}, "/tmp");
  EXPECT_EQ(principal().pedidos(), (Pedidos{"mostrar", "desminimizar", "focar"}));
  EXPECT_TRUE(principal().esta_visivel());
  EXPECT_FALSE(principal().esta_minimizada());
  EXPECT_TRUE(m_.janelas.falsa("barra")->pedidos().empty());
}

TEST_F(JanelasDoAppTeste, PedidoQueFalhaNaoImpedeOsSeguintes) {
  // Every request now fails, yet the double still records it, so the list shows that a failure
  // does not cut the sequence short.
  principal().falhar(true);
  mostrar_janela_principal(m_.app);
  EXPECT_EQ(principal().pedidos(), (Pedidos{"mostrar", "desminimizar", "focar"}));
}

// Uses no fixture, because the fixture would create main. All three entry points act on that
// window and must cope with its absence, without ending the program either.
TEST(JanelasDoAppSemPrincipal, BandejaESegundaAberturaNaoFazemNada) {
  teste::MundoDoApp m;
  ao_menu_da_bandeja(m.app, "abrir");
  ao_abrir_de_novo(m.app, {}, {});
  ao_clicar_na_bandeja(m.app, {});
  EXPECT_FALSE(m.aplicacao.codigo_de_saida().has_value());
}

TEST_F(JanelasDoAppTeste, MenuDaBandeja) {
  ASSERT_TRUE(construir_bandeja(m_.app).has_value());
  const auto& a = *m_.bandeja.atributos;
  EXPECT_EQ(a.id, "bandeja");
  EXPECT_EQ(a.dica, "Vozelo: segure a tecla e fale");
  // An ASSERT, since the entries are indexed right after and a shorter menu would be read past its
  // end.
  ASSERT_EQ(a.menu.size(), 2u);
  EXPECT_EQ(a.menu[0].id, "abrir");
  EXPECT_EQ(a.menu[0].rotulo, "Abrir o Vozelo");
  EXPECT_EQ(a.menu[1].id, "sair");
  EXPECT_EQ(a.menu[1].rotulo, "Sair");
  EXPECT_TRUE(a.menu[0].habilitado && a.menu[1].habilitado);
  EXPECT_FALSE(a.menu_no_clique_esquerdo);

  // An id outside the menu is ignored: no window request, no exit.
  a.ao_menu("outro");
  EXPECT_TRUE(principal().pedidos().empty());
  EXPECT_FALSE(m_.aplicacao.codigo_de_saida().has_value());
  a.ao_menu("abrir");
  EXPECT_EQ(principal().pedidos(), (Pedidos{"mostrar", "desminimizar", "focar"}));
  principal().definir_visivel(false);
  a.ao_menu("sair");
  EXPECT_EQ(m_.aplicacao.codigo_de_saida(), 0);
}

TEST_F(JanelasDoAppTeste, SoOCliqueEsquerdoQueSobeMostraAPrincipal) {
  using T = EventoDaBandeja::Tipo;
  using B = EventoDaBandeja::Botao;
  // One row in eight shows the window. Each of the others differs from it in one thing, the
  // button, the direction or the kind of event, so a condition dropped from the handler fails on
  // its own row.
  const struct {
    EventoDaBandeja evento;
    bool mostra;
  } casos[] = {
      {{T::clique, B::esquerdo, true}, true},   {{T::clique, B::esquerdo, false}, false},
      {{T::clique, B::direito, true}, false},   {{T::clique, B::meio, true}, false},
      {{T::clique_duplo, B::esquerdo, true}, false}, {{T::entrou, B::esquerdo, true}, false},
      {{T::moveu, B::esquerdo, true}, false},   {{T::saiu, B::esquerdo, true}, false},
  };
  for (const auto& c : casos) {
    teste::MundoDoApp m;
    plataforma::AtributosDeJanela a;
    a.rotulo = "main";
    (void)m.janelas.criar(a);
    ao_clicar_na_bandeja(m.app, c.evento);
    // Three stands for show, unminimise and focus; a fresh world per row keeps the counts from
    // adding up.
    EXPECT_EQ(m.janelas.falsa("main")->pedidos().size(), c.mostra ? 3u : 0u)
        << static_cast<int>(c.evento.tipo) << " " << static_cast<int>(c.evento.botao) << " " << c.evento.subiu;
  }
}

TEST_F(JanelasDoAppTeste, SemHospedeiroDeBandejaSegueEAnota) {
  m_.bandeja.com_hospedeiro = false;
  testing::internal::CaptureStderr();
  // Building still succeeds without a host; a tray that cannot be built at all, as in the last
  // test, is the error case.
  EXPECT_TRUE(construir_bandeja(m_.app).has_value());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[bandeja] "), std::string::npos);
}

// Whether a host shows the icon is kept for the pages; a host that comes or goes later is logged and told.
TEST_F(JanelasDoAppTeste, HospedeiroDaBandejaQueVemEVaiChegaAsPaginas) {
  for (const bool com : {true, false}) {
    teste::MundoDoApp m;
    m.bandeja.com_hospedeiro = com;
    ASSERT_TRUE(construir_bandeja(m.app).has_value());
    EXPECT_EQ(m.processo.bandeja_presente.load(), com);
  }
  m_.bandeja.com_hospedeiro = false;
  ASSERT_TRUE(construir_bandeja(m_.app).has_value());
  // Capture starts after construir_bandeja, whose own note about the missing host would otherwise
  // break the exact comparison.
  testing::internal::CaptureStderr();
  m_.bandeja.atributos->ao_mudar_hospedeiro(true);
  EXPECT_TRUE(m_.processo.bandeja_presente.load());
  m_.bandeja.atributos->ao_mudar_hospedeiro(false);
  EXPECT_FALSE(m_.processo.bandeja_presente.load());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[bandeja] area de notificacao apareceu; icone na bandeja\n"
            "[bandeja] area de notificacao sumiu; sigo sem icone\n");
  std::vector<std::string> enviados;
  for (const auto& e : m_.janelas.entregues()) enviados.push_back(e.evento + " " + e.dados);
  EXPECT_EQ(enviados, (std::vector<std::string>{"vozelo:bandeja true", "vozelo:bandeja false"}));
}

// A capture listens only while the panel has the keys: the panel losing the focus gives the hotkeys back.
TEST_F(JanelasDoAppTeste, PrincipalQuePerdeOFocoDevolveOsAtalhos) {
  m_.com_estado();
  m_.app.manipulador_de_teclas->suspender(true);
  // Gaining the focus must leave the suspension alone, or a capture would end when its own panel
  // comes forward.
  m_.janelas.disparar("main", {EventoDeJanela::Tipo::foco, true});
  EXPECT_TRUE(m_.app.manipulador_de_teclas->copia_do_estado().suspenso);
  m_.janelas.disparar("main", {EventoDeJanela::Tipo::foco, false});
  EXPECT_FALSE(m_.app.manipulador_de_teclas->copia_do_estado().suspenso);
}

TEST_F(JanelasDoAppTeste, BandejaQueNaoSeConstroiEErro) {
  m_.bandeja.erro = "sem ícone";
  EXPECT_EQ(construir_bandeja(m_.app).error(), "sem ícone");
}

}  // namespace
}  // namespace vozelo::app
