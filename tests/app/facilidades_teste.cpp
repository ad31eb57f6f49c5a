// The shell's facilities as the bridge hands them the pages' reserved messages: the order they are asked
// in, the calling window's permission and operations, process control, start with the session, the
// pages' settings store and the updater's place.
#include <gtest/gtest.h>

#include "apoio/mundo_do_app.hpp"
#include "app/facilidades.hpp"
#include "base/json.hpp"
#include "plataforma/teste/duplas.hpp"

namespace vozelo::app {
namespace {

struct Dita {
  bool ok;
  std::string texto;
  bool operator==(const Dita&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Dita& d) { return o << (d.ok ? "ok " : "erro ") << d.texto; }

class FacilidadesTeste : public ::testing::Test {
 protected:
  FacilidadesTeste() {
    m_.app.inicio_automatico = inicio_;
    registrar_facilidades(f_, m_.app);
    plataforma::AtributosDeJanela a;
    a.rotulo = "notepad";
    a.pagina = "notepad.html";
    (void)m_.janelas.criar(a);
  }
  // One message from the window `rotulo`, with every posted function and task run.
  std::optional<Dita> pedir(std::string_view nome, std::string_view args = "{}", std::string_view rotulo = "notepad") {
    std::optional<Dita> d;
    plataforma::Janelas::Responder r = [&](bool ok, std::string t) {
      EXPECT_FALSE(d.has_value()) << "respondeu duas vezes";
      d = Dita{ok, std::move(t)};
    };
    EXPECT_TRUE(f_.tratar(nome, args, rotulo, r));
    m_.tarefas.rodar_prontas();
    m_.aplicacao.rodar_postadas();
    return d;
  }

  teste::MundoDoApp m_;
  FacilidadesDoApp f_{{"main", "barra", "notepad"}};
  std::shared_ptr<plataforma::teste::InicioAutomaticoFalso> inicio_ =
      std::make_shared<plataforma::teste::InicioAutomaticoFalso>();
};

TEST_F(FacilidadesTeste, NomesReservadosNaOrdemEOsOutrosVaoAoDespachante) {
  EXPECT_EQ(f_.nomes(),
            (std::vector<std::string>{"app", "janela", "loja", "atualizador", "processo", "dialogo", "inicio_automatico"}));
  plataforma::Janelas::Responder r = [](bool, std::string) { ADD_FAILURE() << "não devia responder"; };
  EXPECT_FALSE(f_.tratar("ler_config", "{}", "main", r));
  EXPECT_FALSE(f_.tratar("Plugin:app|versao", "{}", "main", r));

  EXPECT_EQ(pedir("plugin:app|versao"), (Dita{true, base::json::literal(VOZELO_VERSAO)}));
  EXPECT_EQ(pedir("plugin:nada|x"), (Dita{false, "Command plugin:nada|x not found"}));
  EXPECT_EQ(pedir("plugin:app|nada"), (Dita{false, "Command plugin:app|nada not found"}));
  EXPECT_EQ(pedir("plugin:app|versao", "{}", "estranha"),
            (Dita{false, "a janela estranha não pode usar plugin:app|versao"}));
}

TEST_F(FacilidadesTeste, AFacilidadeRegistradaAntesFicaComONome) {
  FacilidadesDoApp f({"main"});
  f.registrar("atualizador", [](std::string_view nome, std::string_view, std::string_view,
                                plataforma::Janelas::Responder& r) {
    if (nome != "plugin:processo|reiniciar") return false;
    r(true, "\"quando ocioso\"");
    return true;
  });
  registrar_facilidades(f, m_.app);
  std::string dito;
  plataforma::Janelas::Responder r = [&](bool, std::string t) { dito = t; };
  EXPECT_TRUE(f.tratar("plugin:processo|reiniciar", "{}", "main", r));
  EXPECT_EQ(dito, "\"quando ocioso\"");
  EXPECT_EQ(m_.aplicacao.reinicios(), 0);
}

TEST_F(FacilidadesTeste, AJanelaDaPaginaMinimizaMaximizaEscondeEArrasta) {
  auto* j = m_.janelas.falsa("notepad");
  EXPECT_EQ(pedir("plugin:janela|minimizar"), (Dita{true, "null"}));
  EXPECT_TRUE(j->esta_minimizada());
  EXPECT_EQ(pedir("plugin:janela|alternar_maximizada"), (Dita{true, "null"}));
  EXPECT_TRUE(j->esta_maximizada());
  EXPECT_EQ(pedir("plugin:janela|alternar_maximizada"), (Dita{true, "null"}));
  EXPECT_FALSE(j->esta_maximizada());
  EXPECT_EQ(pedir("plugin:janela|arrastar"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:janela|esconder"), (Dita{true, "null"}));
  EXPECT_FALSE(j->esta_visivel());
  EXPECT_EQ(j->pedidos(), (std::vector<std::string>{"alternar_maximizada", "alternar_maximizada", "arrastar", "esconder"}));
  // Only the calling window is touched; a window that is not there answers so.
  EXPECT_EQ(pedir("plugin:janela|esconder", "{}", "main"), (Dita{false, "a janela da página não existe"}));
  j->falhar(true);
  EXPECT_EQ(pedir("plugin:janela|arrastar"), (Dita{false, "janela indisponível"}));
}

// The bar's page drags its own window: it reads the outer frame and the pointer, and moves it (physical
// pixels); and it says what it paints, to which the window is cut without a compositor.
TEST_F(FacilidadesTeste, AJanelaDaPaginaDizOndeEstaEVaiParaOndeAPaginaPede) {
  auto* j = m_.janelas.falsa("notepad");
  EXPECT_EQ(pedir("plugin:janela|mover", R"({"x":-20,"y":411})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:janela|geometria"), (Dita{true, R"({"x":-20,"y":411,"largura":800,"altura":600})"}));
  for (const char* ruim : {R"({"x":1})", R"({"x":1.5,"y":2})", R"({"x":"1","y":2})", R"({"x":2147483648,"y":0})"})
    EXPECT_EQ(pedir("plugin:janela|mover", ruim), (Dita{false, "posição inválida"})) << ruim;
  j->por_ponteiro({{1300, -4}, true});
  EXPECT_EQ(pedir("plugin:janela|ponteiro"), (Dita{true, R"({"x":1300,"y":-4,"botao":true})"}));
  EXPECT_EQ(pedir("plugin:janela|forma", R"({"x":178,"y":38,"largura":36,"altura":36,"raio":18})"),
            (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:janela|forma", R"({"x":0,"y":0,"largura":0,"altura":0,"raio":0})"), (Dita{true, "null"}));
  for (const char* ruim : {R"({"x":0,"y":0,"largura":-1,"altura":5,"raio":0})", R"({"x":0,"y":0,"largura":5,"altura":5})",
                           R"({"x":0,"y":0,"largura":5,"altura":5,"raio":-2})"})
    EXPECT_EQ(pedir("plugin:janela|forma", ruim), (Dita{false, "forma inválida"})) << ruim;
  EXPECT_EQ(j->pedidos(), (std::vector<std::string>{"mover:-20,411", "recortar:178,38,36,36,18", "recortar:0,0,0,0,0"}));
  j->falhar(true);
  EXPECT_EQ(pedir("plugin:janela|ponteiro"), (Dita{false, "janela indisponível"}));
  EXPECT_EQ(pedir("plugin:janela|geometria"), (Dita{false, "janela indisponível"}));
  EXPECT_EQ(pedir("plugin:janela|mover", R"({"x":0,"y":0})"), (Dita{false, "janela indisponível"}));
}

TEST_F(FacilidadesTeste, ProcessoSaiOuReiniciaDepoisDeResponder) {
  EXPECT_EQ(pedir("plugin:processo|reiniciar"), (Dita{true, "null"}));
  EXPECT_EQ(m_.aplicacao.reinicios(), 1);
  EXPECT_FALSE(m_.aplicacao.codigo_de_saida().has_value());
  EXPECT_EQ(pedir("plugin:processo|sair", R"({"codigo":"3"})"), (Dita{true, "null"}));
  EXPECT_EQ(m_.aplicacao.codigo_de_saida(), 0);
}

TEST_F(FacilidadesTeste, ProcessoSaiComOCodigoPedido) {
  EXPECT_EQ(pedir("plugin:processo|sair", R"({"codigo":7})"), (Dita{true, "null"}));
  EXPECT_EQ(m_.aplicacao.codigo_de_saida(), 7);
}

TEST_F(FacilidadesTeste, InicioAutomaticoLigaDesligaEPergunta) {
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligado"), (Dita{true, "false"}));
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligar"), (Dita{true, "null"}));
  EXPECT_TRUE(inicio_->esta_ligado());
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligado"), (Dita{true, "true"}));
  EXPECT_EQ(pedir("plugin:inicio_automatico|desligar"), (Dita{true, "null"}));
  EXPECT_FALSE(inicio_->esta_ligado());
  inicio_->falhar("Permission denied");
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligar"), (Dita{false, "Permission denied"}));
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligado"), (Dita{false, "Permission denied"}));
}

TEST_F(FacilidadesTeste, SemAtualizadorAVerificacaoNaoAchaNada) {
  EXPECT_EQ(pedir("plugin:atualizador|verificar"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:atualizador|baixar_e_instalar", R"({"versao":"9.9.9"})"),
            (Dita{false, "esta versão do Vozelo não se atualiza sozinha"}));
}

TEST_F(FacilidadesTeste, LojaDasPaginasGuardaEntreChamadasNoArquivo) {
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"aba"})"), (Dita{false, "o Vozelo ainda está começando"}));
  m_.com_estado();
  (void)base::criar_pasta(m_.pasta);
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"aba"})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:loja|gravar", R"({"chave":"aba","valor":{"x":[1,"é"]}})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:loja|gravar", R"({"chave":"outra","valor":2})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"aba"})"), (Dita{true, R"({"x":[1,"é"]})"}));
  EXPECT_EQ(pedir("plugin:loja|apagar", R"({"chave":"aba"})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"aba"})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"outra"})"), (Dita{true, "2"}));
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":1})"), (Dita{false, "falta a chave"}));
  EXPECT_EQ(m_.raiz.ler(m_.pasta / "loja.json"), "{\n  \"outra\": 2\n}");
}

}  // namespace
}  // namespace vozelo::app
