// Start-up against the platform doubles: the setup step, the single instance, the bridge to the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "apoio/arquivos.hpp"
#include "apoio/mundo_do_app.hpp"
#include "hotkey/manipulador.hpp"
#include "app/comandos.hpp"
#include "app/inicio.hpp"
#include "app/montagem_da_barra.hpp"
#include "lib/resguardo.hpp"
#include "plataforma/teste/instancia_falsa.hpp"

namespace vozelo::app {
using namespace lib;
namespace {

using vozelo::teste::ler;

struct Resposta {
  bool ok;
  std::string texto;
};

// Runs rodar_app against the doubles. rodar posts a test's body to the application double so that
// it runs after setup, and chamar plays the page by sending commands through the window double.
// The doubles belong to the fixture, so a test can prepare them before the run and inspect them
// after it.
class InicioTeste : public ::testing::Test {
 protected:
  Partida plataforma() {
    Partida p{m_.aplicacao, &instancia_, &m_.janelas, &m_.bandeja, &m_.processo, &m_.relogio};
    p.manipulador_de_teclas = &manipulador_;  // injected: the test reads the handler its flags went to
    return p;
  }
  // Returns the exit code of rodar_app. The posted closure holds its own copy of durante but
  // refers to app, so it has to run before rodar_app returns.
  int rodar(std::function<void(nucleo::Aplicativo&)> durante = {}) {
    Partida p = plataforma();
    return rodar_app(p, m_.tarefas, [&](nucleo::Aplicativo& app) {
      // Everything that a running program would do happens inside the loop, after setup.
      m_.aplicacao.postar([&app, durante] {
        if (durante) durante(app);
      });
    });
  }
  // The callback writes into the local r, so the reply has to arrive before this returns. If none
  // arrives, the caller gets the preset failure with the text "sem resposta".
  Resposta chamar(const std::string& nome, const std::string& args) {
    Resposta r{false, "sem resposta"};
    m_.janelas.chamar(nome, args, "main", [&r](bool ok, std::string texto) { r = {ok, std::move(texto)}; });
    return r;
  }

  teste::MundoDoApp m_;
  plataforma::teste::InstanciaFalsa instancia_;
  // Takes the clock of m_ when it is constructed, and members are built in declaration order, so
  // it must stay below m_.
  hotkey::ManipuladorDeTeclas manipulador_{m_.relogio};
};

// The setup step's own clock starts late; the platform's process age gives the mount against the process
// start too, and only where the platform can tell it.
TEST_F(InicioTeste, OFrontMontouContaTambemDesdeOInicioDoProcesso) {
  using namespace std::chrono_literals;
  // Each pass has its own world, so one run's clock cannot reach the next. With an age of 250 ms,
  // the clock's 40 ms give 290 ms since the process began; with no age the third log line is left
  // out.
  for (const bool com_idade : {true, false}) {
    teste::MundoDoApp m;
    m.aplicacao.definir_idade_do_processo(com_idade ? std::optional(std::chrono::nanoseconds(250ms)) : std::nullopt);
    Partida p{m.aplicacao, nullptr, &m.janelas, &m.bandeja, &m.processo, &m.relogio};
    testing::internal::CaptureStderr();
    EXPECT_EQ(rodar_app(p, m.tarefas,
                        [&](nucleo::Aplicativo& app) {
                          m.aplicacao.postar([&] {
                            m.relogio.avancar(40ms);
                            front_montou(app);
                          });
                        }),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              com_idade ? "[app] iniciou, build dev, pid 4242\n[tela] o front montou em 40 ms\n"
                          "[tela] o front montou em 290 ms desde o inicio do processo\n"
                        : "[app] iniciou, build dev, pid 4242\n[tela] o front montou em 40 ms\n");
  }
}

// The bar's window waits for the panel's mount, so its page does not load beside the panel's; a panel that
// never tells still gets its bar after the wait, and the bar is set up once either way.
TEST_F(InicioTeste, ABarraEsperaOPainelMontar) {
  using namespace std::chrono_literals;
  for (const bool monta : {true, false}) {
    teste::MundoDoApp m;
    Partida p{m.aplicacao, nullptr, &m.janelas, &m.bandeja, &m.processo, &m.relogio};
    // Three looks at whether the bar's window exists: before any mount, 1 ms short of the wait,
    // and at its end. With a mount the answers are false, true, true; without one, false, false,
    // true.
    std::vector<bool> barra;
    testing::internal::CaptureStderr();
    rodar_app(p, m.tarefas, [&](nucleo::Aplicativo& app) {
      m.aplicacao.postar([&] {
        barra.push_back(m.janelas.falsa("barra") != nullptr);
        if (monta) front_montou(app);
        m.tarefas.avancar(kEsperaPelaBarra - 1ms);
        // This code itself runs inside a posted callback, so work queued by the mount or the timer
        // is run by hand before the next look.
        m.aplicacao.rodar_postadas();
        barra.push_back(m.janelas.falsa("barra") != nullptr);
        m.tarefas.avancar(1ms);
        m.aplicacao.rodar_postadas();
        barra.push_back(m.janelas.falsa("barra") != nullptr);
        // For the silent panel this is a first mount that comes too late; for the other it is a
        // second one. Neither may set the bar up again, which the single vozelo:barra event below
        // shows.
        front_montou(app);
      });
    });
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(barra, (monta ? std::vector<bool>{false, true, true} : std::vector<bool>{false, false, true})) << monta;
    const auto entregues = m.janelas.entregues();
    EXPECT_EQ(std::count_if(entregues.begin(), entregues.end(), [](const auto& e) { return e.evento == "vozelo:barra"; }),
              1)
        << monta;
  }
}

TEST_F(InicioTeste, PrimeiraExecucaoPreparaTudoEmOrdem) {
  testing::internal::CaptureStderr();
  // An ASSERT inside the lambda returns from the lambda alone, and the test goes on. This flag
  // lets the check after the run tell whether the body ran and got past the state lookup.
  bool com_estado = false;
  EXPECT_EQ(rodar([&](nucleo::Aplicativo& app) {
              nucleo::AppState* estado = app.ler_estado();
              ASSERT_NE(estado, nullptr);
              com_estado = true;
              EXPECT_EQ(estado->pasta_de_dados, m_.pasta);
              EXPECT_EQ(estado->config.copia(), Config{});
            }),
            0);
  const std::string diario = testing::internal::GetCapturedStderr();
  EXPECT_EQ(diario, "[app] iniciou, build dev, pid 4242\n");
  EXPECT_TRUE(com_estado);
  EXPECT_TRUE(std::filesystem::is_directory(m_.pasta));
  // The data folder started without a config, so the presentation is still due; the restore test
  // below saves onboarding_visto as true and finds it not pending.
  EXPECT_TRUE(m_.processo.apresentacao_pendente.load());
  EXPECT_TRUE(m_.processo.inicio_do_processo.ler().has_value());
  EXPECT_EQ(m_.tarefas.atrasadas(), 2u);  // the watchdog, the bar's set-up
  ASSERT_TRUE(m_.bandeja.atributos.has_value());
  const auto* j = m_.janelas.falsa("main");
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->atributos().pagina, "index.html");
  EXPECT_EQ(j->atributos().titulo, "Vozelo");
  EXPECT_EQ(j->atributos().largura, 980);
  EXPECT_EQ(j->atributos().altura, 700);
  EXPECT_EQ(j->atributos().largura_minima, 720);
  EXPECT_EQ(j->atributos().altura_minima, 560);
}

// A backup that cannot be read, its file missing: the pages would show defaults until a save is refused, so
// the panel asks at mount which files are held and why.
TEST_F(InicioTeste, CopiaIlegivelSemOArquivoEhDitaAoPainelNaPartida) {
  const auto resguardo = pasta_de_resguardo(m_.pasta);
  // A folder stands where the backup file should be, so reading config.json as a file fails
  // although its path exists.
  std::filesystem::create_directories(resguardo / "config.json" / "dentro");
  // One file in the data folder keeps it from counting as empty, which would start the
  // whole-folder restore instead.
  m_.raiz.escrever(m_.pasta / "historico.json", "[]");
  std::vector<std::string> retidos;
  testing::internal::CaptureStderr();
  rodar([&](nucleo::Aplicativo& app) { retidos = arquivos_retidos(app); });
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(retidos, std::vector<std::string>{
                         "não consegui ler a cópia de config.json no resguardo e a deixei como está; não gravo "
                         "config.json enquanto não conseguir lê-la, para não perder o que ela guarda"});
}

TEST_F(InicioTeste, PastaVaziaEhRestauradaDoResguardo) {
  const auto resguardo = pasta_de_resguardo(m_.pasta);
  Config salva;
  salva.tema = "claro";
  salva.onboarding_visto = true;
  m_.raiz.escrever(resguardo / "config.json", texto_do_arquivo_de_config(salva));
  testing::internal::CaptureStderr();
  Config lida;
  rodar([&](nucleo::Aplicativo& app) { lida = app.ler_estado()->config.copia(); });
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[resguardo] a pasta veio vazia, devolvi 1 arquivo(s)\n"),
            std::string::npos);
  EXPECT_EQ(lida, salva);
  EXPECT_FALSE(m_.processo.apresentacao_pendente.load());
}

TEST_F(InicioTeste, SegundaExecucaoEntregaESaiComZero) {
  instancia_.primeira = false;
  EXPECT_EQ(rodar(), 0);
  // Neither a window nor a data folder exists, so the second copy leaves before it touches
  // anything the first one uses.
  EXPECT_EQ(m_.janelas.falsa("main"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(m_.pasta));
}

// A copy that cannot tell whether another runs stays out, and says why: two would write over each other's files.
TEST_F(InicioTeste, SemSaberSeOutraCopiaRodaNaoAbreEDizPorQue) {
  instancia_.recusa = "não consegui travar a pasta de dados";
  testing::internal::CaptureStderr();
  // The exit code separates the two ways out: 0 when another copy is known to be running, 1 when
  // that could not be determined.
  EXPECT_EQ(rodar(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("O Vozelo não vai abrir: não consegui travar a pasta de dados"),
            std::string::npos);
  EXPECT_EQ(m_.janelas.falsa("main"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(m_.pasta));
}

TEST_F(InicioTeste, AberturaSeguinteTrazAPrincipal) {
  rodar([&](nucleo::Aplicativo&) {
    // Minimising is done directly on the double and does not appear in pedidos, so the list
    // checked after the run holds just what the second launch asked for.
    m_.janelas.falsa("main")->minimizar();
    instancia_.abrir_de_novo({"--x"}, "/");
  });
  EXPECT_EQ(m_.janelas.falsa("main")->pedidos(), (std::vector<std::string>{"mostrar", "desminimizar", "focar"}));
}

TEST_F(InicioTeste, FecharEscondeESairTerminaComZero) {
  const int codigo = rodar([&](nucleo::Aplicativo&) {
    const auto e = m_.janelas.disparar("main", {plataforma::EventoDeJanela::Tipo::pedido_de_fechar});
    EXPECT_TRUE(e.cancelar_fechamento);
    EXPECT_FALSE(m_.janelas.falsa("main")->esta_visivel());
    m_.bandeja.atributos->ao_menu("sair");
  });
  EXPECT_EQ(codigo, 0);
  // A run whose posted work simply ends returns 0 as well; the recorded exit code shows that the
  // menu item really asked to quit.
  EXPECT_EQ(m_.aplicacao.codigo_de_saida(), 0);
}

TEST_F(InicioTeste, PastaQueNaoSeResolveEncerraComErro) {
  // Unlike m_.aplicacao, this double has no data folder set. The error is the whole log, so
  // start-up stops before the line that announces it.
  plataforma::teste::AplicacaoFalsa sem_pasta;
  Partida p{sem_pasta, nullptr, &m_.janelas, &m_.bandeja, &m_.processo, &m_.relogio};
  testing::internal::CaptureStderr();
  EXPECT_NE(rodar_app(p, m_.tarefas), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "erro ao subir o Vozelo: sem pasta de dados\n");
}

TEST_F(InicioTeste, BandejaQueNaoSeConstroiEncerraComErro) {
  m_.bandeja.erro = "sem menu";
  testing::internal::CaptureStderr();
  EXPECT_NE(rodar(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("erro ao subir o Vozelo: sem menu\n"), std::string::npos);
}

TEST_F(InicioTeste, PaginaLeESalvaConfigPelaPonte) {
  rodar([&](nucleo::Aplicativo& app) {
    const Resposta lida = chamar("ler_config", "{}");
    ASSERT_TRUE(lida.ok);
    EXPECT_EQ(lida.texto, serializar_config(Config{}));

    // The sent object names one field; the others come out as in a default Config, which is also
    // what the state held before.
    const Resposta salva = chamar("salvar_config", R"({"nova": {"tema": "claro"}})");
    ASSERT_TRUE(salva.ok) << salva.texto;
    EXPECT_EQ(salva.texto, "null");
    Config esperada;
    esperada.tema = "claro";
    EXPECT_EQ(app.ler_estado()->config.copia(), esperada);
    EXPECT_EQ(ler(m_.pasta / "config.json"), texto_do_arquivo_de_config(esperada));
    EXPECT_EQ(ler(pasta_de_resguardo(m_.pasta) / "config.json"), texto_do_arquivo_de_config(esperada));

    // The wrong type is found while reading the arguments, and the state still equals the earlier
    // save. The error names the argument first, then the field inside it.
    const Resposta errada = chamar("salvar_config", R"({"nova": {"tema": false}})");
    EXPECT_FALSE(errada.ok);
    EXPECT_EQ(errada.texto,
              "invalid args `nova` for command `salvar_config`: no campo `tema`: tipo inválido: booleano false, "
              "esperava um texto");
    EXPECT_EQ(app.ler_estado()->config.copia(), esperada);

    const Resposta desconhecida = chamar("ler_Config", "{}");
    EXPECT_FALSE(desconhecida.ok);
    EXPECT_EQ(desconhecida.texto, "Command ler_Config not found");

    const Resposta sem_chave = chamar("anota_no_diario", "{}");
    EXPECT_EQ(sem_chave.texto,
              "invalid args `texto` for command `anota_no_diario`: command anota_no_diario missing required key texto");
  });
}

}  // namespace
}  // namespace vozelo::app
