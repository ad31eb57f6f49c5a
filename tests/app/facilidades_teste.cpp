// The shell's facilities as pages call them through the bridge and the command table: the calling window's
// permission and operations, process control, start with the session, the pages' store and the updater's
// answer when the program has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "apoio/despachante_do_app.hpp"
#include "apoio/mundo_do_app.hpp"
#include "app/comandos.hpp"
#include "app/facilidades.hpp"
#include "app/inicio_da_demonstracao.hpp"
#include "app/montagem_do_atualizador.hpp"
#include "base/json.hpp"
#include "plataforma/teste/duplas.hpp"

namespace vozelo::app {
namespace {

// A reply as the page gets it: on success `texto` is JSON, such as null or a quoted string; on
// failure it is the plain error text.
struct Dita {
  bool ok;
  std::string texto;
  bool operator==(const Dita&) const = default;
};
// Lets a failed comparison print the reply in readable form.
std::ostream& operator<<(std::ostream& o, const Dita& d) { return o << (d.ok ? "ok " : "erro ") << d.texto; }

// Each test sends messages as a page would, through the window double to the bridge and the
// command table, and then looks at the doubles for the effect. There is no application state until
// a test calls com_estado.
class FacilidadesTeste : public ::testing::Test {
 protected:
  // Three labels are permitted but only "notepad" gets a window. So "main" stands for a permitted
  // page whose window is absent, and any other label for one without permission. The updater is
  // mounted with none behind it.
  FacilidadesTeste() {
    m_.app.plataforma.inicio_automatico = inicio_;
    registrar_comandos_do_shell(d_);
    atualizacao::registrar_comandos_do_atualizador(d_, montar_atualizador(m_.app, nullptr));
    ligar_ponte(m_.janelas, d_, {"main", "barra", "notepad"});
    plataforma::AtributosDeJanela a;
    a.rotulo = "notepad";
    a.pagina = "notepad.html";
    (void)m_.janelas.criar(a);
  }
  // One message from the window `rotulo`, with every posted function and task run.
  std::optional<Dita> pedir(std::string_view nome, std::string_view args = "{}", std::string_view rotulo = "notepad") {
    // Stays empty when no reply comes, which compares unequal to every expected Dita.
    std::optional<Dita> d;
    // Holds a reference to the local above, so the reply has to arrive before this method returns;
    // the two runs below give it the chance.
    plataforma::Janelas::Responder r = [&](bool ok, std::string t) {
      EXPECT_FALSE(d.has_value()) << "respondeu duas vezes";
      d = Dita{ok, std::move(t)};
    };
    m_.janelas.chamar(std::string(nome), std::string(args), std::string(rotulo), std::move(r));
    // Tasks run before posted functions, so what a task posts to the main loop is still handled
    // within the same call.
    m_.tarefas.rodar_prontas();
    m_.aplicacao.rodar_postadas();
    return d;
  }

  // Declared before the dispatcher, whose initialiser uses its tasks and application; members are
  // built in this order and destroyed in reverse.
  teste::MundoDoApp m_;
  // The state is looked up through a function, so one created in the middle of a test is seen by
  // commands registered earlier.
  teste::DespachanteDoApp d_{m_.tarefas, [this] { return m_.app.ler_estado(); }, &m_.app};
  std::shared_ptr<plataforma::teste::InicioAutomaticoFalso> inicio_ =
      std::make_shared<plataforma::teste::InicioAutomaticoFalso>();
};

TEST_F(FacilidadesTeste, NomesDoShellSoDasJanelasPermitidasEOsDesconhecidosNaoExistem) {
  EXPECT_EQ(pedir("plugin:app|versao"), (Dita{true, base::json::literal(VOZELO_VERSAO)}));
  EXPECT_EQ(pedir("plugin:nada|x"), (Dita{false, "Command plugin:nada|x not found"}));
  EXPECT_EQ(pedir("plugin:app|nada"), (Dita{false, "Command plugin:app|nada not found"}));
  // The prefix is matched with its case: with a capital letter the name is simply an unknown
  // command.
  EXPECT_EQ(pedir("Plugin:app|versao"), (Dita{false, "Command Plugin:app|versao not found"}));
  EXPECT_EQ(pedir("plugin:app|versao", "{}", "estranha"),
            (Dita{false, "a janela estranha não pode usar plugin:app|versao"}));
  // Page commands are not the facilities': any window reaches them.
  registrar_comandos_do_nucleo(d_);
  EXPECT_TRUE(pedir("listar_ancoras", "{}", "estranha")->ok);
}

TEST_F(FacilidadesTeste, AJanelaDaPaginaMinimizaMaximizaEscondeEArrasta) {
  auto* j = m_.janelas.falsa("notepad");
  EXPECT_EQ(pedir("plugin:janela|minimizar"), (Dita{true, "null"}));
  EXPECT_TRUE(j->esta_minimizada());
  // One command serves both directions, so it is sent twice: the first maximizes, the second
  // restores.
  EXPECT_EQ(pedir("plugin:janela|alternar_maximizada"), (Dita{true, "null"}));
  EXPECT_TRUE(j->esta_maximizada());
  EXPECT_EQ(pedir("plugin:janela|alternar_maximizada"), (Dita{true, "null"}));
  EXPECT_FALSE(j->esta_maximizada());
  EXPECT_EQ(pedir("plugin:janela|arrastar"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:janela|esconder"), (Dita{true, "null"}));
  EXPECT_FALSE(j->esta_visivel());
  // Minimizing is not in the double's list of requests; it shows only in esta_minimizada, checked
  // above.
  EXPECT_EQ(j->pedidos(), (std::vector<std::string>{"alternar_maximizada", "alternar_maximizada", "arrastar", "esconder"}));
  // Only the calling window is touched; a window that is not there answers so.
  EXPECT_EQ(pedir("plugin:janela|esconder", "{}", "main"), (Dita{false, "a janela da página não existe"}));
  // From here the double refuses requests, and its failure must reach the page as an error and not
  // as null.
  j->falhar(true);
  EXPECT_EQ(pedir("plugin:janela|arrastar"), (Dita{false, "janela indisponível"}));
}

// The bar's page drags its own window: it reads the outer frame and the pointer, and moves it (physical
// pixels); and it says what it paints, to which its clear window is cut.
TEST_F(FacilidadesTeste, AJanelaDaPaginaDizOndeEstaEVaiParaOndeAPaginaPede) {
  auto* j = m_.janelas.falsa("notepad");
  // Negative coordinates are valid, as on a monitor to the left of the main one.
  EXPECT_EQ(pedir("plugin:janela|mover", R"({"x":-20,"y":411})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:janela|geometria"), (Dita{true, R"({"x":-20,"y":411,"largura":800,"altura":600})"}));
  // Malformed arguments get the dispatcher's own text, naming the key.
  for (const auto& [ruim, chave] : {std::pair{R"({"x":1})", "y"}, std::pair{R"({"x":1.5,"y":2})", "x"},
                                    std::pair{R"({"x":"1","y":2})", "x"}, std::pair{R"({"x":2147483648,"y":0})", "x"}}) {
    // The four cases are a missing key, a fraction, a number sent as text, and 2147483648, one
    // more than a signed 32-bit integer holds. In each, the key named is the one at fault.
    const auto d = pedir("plugin:janela|mover", ruim);
    ASSERT_TRUE(d) << ruim;
    EXPECT_FALSE(d->ok) << ruim;
    EXPECT_TRUE(d->texto.starts_with(std::string("invalid args `") + chave + "` for command `plugin:janela|mover`"))
        << d->texto;
  }
  j->por_ponteiro({{1300, -4}, true});
  EXPECT_EQ(pedir("plugin:janela|ponteiro"), (Dita{true, R"({"x":1300,"y":-4,"botao":true})"}));
  // A square of 36 with a radius of 18, half its side, is a circle.
  EXPECT_EQ(pedir("plugin:janela|forma", R"({"x":178,"y":38,"largura":36,"altura":36,"raio":18})"),
            (Dita{true, "null"}));
  // Zero sizes are accepted and handed to the window as they are; only negative values are
  // refused.
  EXPECT_EQ(pedir("plugin:janela|forma", R"({"x":0,"y":0,"largura":0,"altura":0,"raio":0})"), (Dita{true, "null"}));
  // These are whole numbers, so they get through the reading of the arguments and are refused for
  // their values, with a text of their own.
  for (const char* ruim : {R"({"x":0,"y":0,"largura":-1,"altura":5,"raio":0})",
                           R"({"x":0,"y":0,"largura":5,"altura":5,"raio":-2})"})
    EXPECT_EQ(pedir("plugin:janela|forma", ruim), (Dita{false, "forma inválida"})) << ruim;
  // The radius has no default: leaving it out is an argument error, even for square corners.
  EXPECT_TRUE(pedir("plugin:janela|forma", R"({"x":0,"y":0,"largura":5,"altura":5})")
                  ->texto.starts_with("invalid args `raio` for command `plugin:janela|forma`"));
  // One move and two shapes: the refused requests never reached the window, and reading the
  // geometry or the pointer leaves no entry.
  EXPECT_EQ(j->pedidos(), (std::vector<std::string>{"mover:-20,411", "recortar:178,38,36,36,18", "recortar:0,0,0,0,0"}));
  j->falhar(true);
  EXPECT_EQ(pedir("plugin:janela|ponteiro"), (Dita{false, "janela indisponível"}));
  EXPECT_EQ(pedir("plugin:janela|geometria"), (Dita{false, "janela indisponível"}));
  EXPECT_EQ(pedir("plugin:janela|mover", R"({"x":0,"y":0})"), (Dita{false, "janela indisponível"}));
}

TEST_F(FacilidadesTeste, ProcessoSaiOuReiniciaDepoisDeResponder) {
  EXPECT_EQ(pedir("plugin:processo|reiniciar"), (Dita{true, "null"}));
  EXPECT_EQ(m_.aplicacao.reinicios(), 1);
  // A restart is counted apart and sets no exit code, so it cannot be mistaken for a plain exit.
  EXPECT_FALSE(m_.aplicacao.codigo_de_saida().has_value());
  // A code that is not a whole number from 0 to 255 is refused like any argument of the wrong kind.
  for (const std::string_view ruim : {R"({"codigo":"3"})", R"({"codigo":256})"}) {
    const auto d = pedir("plugin:processo|sair", ruim);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->ok);
    EXPECT_TRUE(d->texto.starts_with("invalid args `codigo` for command `plugin:processo|sair`")) << d->texto;
  }
  // The refused codes must not have ended the application with some fallback value.
  EXPECT_FALSE(m_.aplicacao.codigo_de_saida().has_value());
  // The code may be left out, unlike one of the wrong kind, and then counts as 0.
  EXPECT_EQ(pedir("plugin:processo|sair"), (Dita{true, "null"}));
  EXPECT_EQ(m_.aplicacao.codigo_de_saida(), 0);
}

TEST_F(FacilidadesTeste, ProcessoSaiComOCodigoPedido) {
  EXPECT_EQ(pedir("plugin:processo|sair", R"({"codigo":7})"), (Dita{true, "null"}));
  EXPECT_EQ(m_.aplicacao.codigo_de_saida(), 7);
}

TEST_F(FacilidadesTeste, InicioAutomaticoLigaDesligaEPergunta) {
  // The answer is a JSON boolean, hence the bare word.
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligado"), (Dita{true, "false"}));
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligar"), (Dita{true, "null"}));
  EXPECT_TRUE(inicio_->esta_ligado());
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligado"), (Dita{true, "true"}));
  EXPECT_EQ(pedir("plugin:inicio_automatico|desligar"), (Dita{true, "null"}));
  EXPECT_FALSE(inicio_->esta_ligado());
  // The system's own error text goes to the page unchanged, for the question as well as for the
  // change.
  inicio_->falhar("Permission denied");
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligar"), (Dita{false, "Permission denied"}));
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligado"), (Dita{false, "Permission denied"}));
}

// The demonstration build writes no entry that would start it without its stand-in; one left from before
// can still be turned off.
TEST_F(FacilidadesTeste, NaDemonstracaoInicioAutomaticoSoDesliga) {
  // Turned on directly in the inner double, to play the part of an entry left from before.
  ASSERT_TRUE(inicio_->ligar());
  // Replaced after the constructor registered the commands, so this works only because they take
  // the platform object when called, not when registered.
  m_.app.plataforma.inicio_automatico = std::make_shared<app::InicioSoNaBuildDeVerdade>(inicio_);
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligado"), (Dita{true, "true"}));
  EXPECT_EQ(pedir("plugin:inicio_automatico|desligar"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligar"), (Dita{false, std::string(app::kInicioSoNaBuildDeVerdade)}));
  // The refusal must stop in the wrapper: had the call gone through, the inner double would be on
  // again.
  EXPECT_FALSE(inicio_->esta_ligado());
  EXPECT_EQ(pedir("plugin:inicio_automatico|ligado"), (Dita{true, "false"}));
}

TEST_F(FacilidadesTeste, SemAtualizadorAVerificacaoNaoAchaNada) {
  // Having no updater looks to the page like having no new version: null and no error. Only a
  // request to install is told the reason.
  EXPECT_EQ(pedir("plugin:atualizador|verificar"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:atualizador|baixar_e_instalar", R"({"versao":"9.9.9"})"),
            (Dita{false, "este programa não tem atualizador"}));
}

TEST_F(FacilidadesTeste, LojaDasPaginasGuardaEntreChamadasNoArquivo) {
  // Before the state exists there is no data folder to read from, so the page gets an error it can
  // tell from a missing key, which gives null.
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"aba"})"), (Dita{false, "o Vozelo ainda está começando"}));
  m_.com_estado();
  (void)base::criar_pasta(m_.pasta);
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"aba"})"), (Dita{true, "null"}));
  // The value may be any JSON; an object with a list and an accented letter must come back exactly
  // as sent.
  EXPECT_EQ(pedir("plugin:loja|gravar", R"({"chave":"aba","valor":{"x":[1,"é"]}})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:loja|gravar", R"({"chave":"outra","valor":2})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"aba"})"), (Dita{true, R"({"x":[1,"é"]})"}));
  // Only the named key goes; "outra" has to survive the rewriting of the file.
  EXPECT_EQ(pedir("plugin:loja|apagar", R"({"chave":"aba"})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"aba"})"), (Dita{true, "null"}));
  EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"outra"})"), (Dita{true, "2"}));
  // A key of the wrong type and a missing one get the same answer.
  for (const std::string_view sem_chave : {R"({"chave":1})", "{}"})
    EXPECT_TRUE(pedir("plugin:loja|gravar", sem_chave)->texto.starts_with("invalid args `chave` for command `plugin:loja|gravar`"));
  // The exact file: two-space indentation, no newline at the end, and no trace of the deleted key
  // or of the refused writes.
  EXPECT_EQ(m_.raiz.ler(m_.pasta / "loja.json"), "{\n  \"outra\": 2\n}");
}

TEST_F(FacilidadesTeste, LojaDasPaginasQueNaoLeFicaDeLadoAntesDaPrimeiraGravacao) {
  m_.com_estado();
  // Two kinds of damage: JSON cut off in the middle, and valid JSON that is a list where an object
  // is needed.
  for (const std::string danificada : {"{\"aba\": ", "[1, 2]"}) {
    SCOPED_TRACE(danificada);
    m_.raiz.escrever(m_.pasta / "loja.json", danificada);
    EXPECT_EQ(pedir("plugin:loja|ler", R"({"chave":"aba"})"), (Dita{true, "null"}));
    EXPECT_EQ(m_.raiz.ler(m_.pasta / "loja.json"), danificada);  // a read changes nothing
    // The first write moves the damaged file aside and starts from an empty store, so the new file
    // holds just this key.
    EXPECT_EQ(pedir("plugin:loja|gravar", R"({"chave":"aba","valor":1})"), (Dita{true, "null"}));
    EXPECT_EQ(m_.raiz.ler(m_.pasta / "loja.json"), "{\n  \"aba\": 1\n}");
  }
  std::vector<std::string> de_lado;
  for (const auto& e : std::filesystem::directory_iterator(m_.pasta))
    if (e.path().filename().string().starts_with("loja.json.danificado-")) de_lado.push_back(m_.raiz.ler(e.path()));
  // Directory order is unspecified, so the contents are sorted; "[" comes before "{". Finding both
  // shows that the second copy did not replace the first.
  std::ranges::sort(de_lado);
  EXPECT_EQ(de_lado, (std::vector<std::string>{"[1, 2]", "{\"aba\": "}));
}

}  // namespace
}  // namespace vozelo::app
