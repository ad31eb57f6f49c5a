// Quitting from the tray while a dictation's upload waits for the server: the program does not wait for the
// reply (the exit's one wait is all it gets), the application is left to the process's end instead of being
// freed under the completion, and the recording is on disk as a pending pair for the next start. The
// system's request to end (a logout) in the middle of a recording ends the program the same way, with the
// recording kept.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "apoio/arquivos.hpp"
#include "apoio/mundo_do_app.hpp"
#include "apoio/mundo_do_ditado.hpp"
#include "apoio/trinco.hpp"
#include "ditado/conclusao.hpp"
#include "ditado/ditado.hpp"
#include "ditado/servicos.hpp"
#include "app/inicio.hpp"
#include "base/tarefas.hpp"
#include "historico/historico.hpp"
#include "hotkey/manipulador.hpp"
#include "plataforma/teste/captura_teste.hpp"
#include "plataforma/teste/http_de_teste.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"

namespace vozelo::ditado {
namespace {

using namespace std::chrono_literals;

// Holds the upload until the test opens it. The cap only keeps a broken exit (one that waits for the
// reply) from hanging the run: a passing run opens it long before.
class Comporta {
 public:
  void esperar() {
    std::unique_lock t(trava_);
    (void)aberta_cv_.wait_for(t, 30s, [this] { return aberta_; });
  }
  void abrir() {
    {
      std::lock_guard t(trava_);
      aberta_ = true;
    }
    aberta_cv_.notify_all();
  }

 private:
  std::mutex trava_;
  std::condition_variable aberta_cv_;
  bool aberta_ = false;
};

std::set<std::string> extensoes_em(const std::filesystem::path& pasta) {
  std::set<std::string> extensoes;
  for (const auto& nome : teste::nomes_em(pasta)) extensoes.insert(std::filesystem::path(nome).extension().string());
  return extensoes;
}

// One 16 kHz mono microphone the test feeds.
std::shared_ptr<plataforma::teste::CaptadorDeTeste> um_microfone() {
  return std::make_shared<plataforma::teste::CaptadorDeTeste>(
      std::vector<plataforma::teste::DispositivoFalso>{plataforma::teste::DispositivoFalso::chamado(
          "Mic", plataforma::ConfiguracaoDeEntrada{1, 16'000, plataforma::FormatoDeAmostra::F32})});
}

TEST(SaidaNoEnvio, SairPelaBandejaNaoEsperaARespostaEOAudioFicaGuardado) {
  teste::MundoDoApp m;
  hotkey::ManipuladorDeTeclas manipulador{m.relogio};
  std::vector<std::shared_ptr<void>> restos;  // destroyed after the runtime below has joined
  Comporta comporta;
  teste::Trinco enviando(1);
  auto http = std::make_shared<plataforma::teste::ClienteHttpDeTeste>();
  http->responder_com([](const plataforma::PedidoHttp&) -> std::expected<plataforma::RespostaHttp, plataforma::FalhaHttp> {
    return plataforma::RespostaHttp{500, {}, "{}"};
  });
  {
    base::Tarefas tarefas(2, 1);
    app::Partida p{m.aplicacao, nullptr, &m.janelas, &m.bandeja, &m.processo, &m.relogio};
    p.manipulador_de_teclas = &manipulador;
    p.plataforma.cliente_http = http;
    p.plataforma.protecao_de_sessao = std::make_shared<plataforma::teste::ProtecaoDeTeste>();
    p.espera_ao_sair = 0ms;
    p.guardar_restos = [&restos](std::shared_ptr<void> r) { restos.push_back(std::move(r)); };

    testing::internal::CaptureStderr();
    const int codigo = app::rodar_app(p, tarefas, [&](nucleo::Aplicativo& app) {
      m.aplicacao.postar([&] {
        ServicosDoDitado& s = *app.ler_estado()->ditado;
        s.token_valido = [] { return std::expected<std::string, conta::SemToken>("tok"); };
        s.lancar_escrita = {};  // the pair written before the upload goes, so the exit below cannot outrun it
        s.transcrever = [&](std::string_view, audio::PedidoDeTranscricao pedido)
            -> std::expected<audio::Resultado, audio::ErroDeTranscricao> {
          if (pedido.ao_partir) pedido.ao_partir();  // as the real upload does once its request is built
          enviando.count_down();
          comporta.esperar();
          return std::unexpected(audio::erro_de_transcricao::Mensagem{"servidor: 502"});
        };
        s.lancar_conclusao([&app] { concluir_ditado(app, {"RIFF-ditado", 2.0f, false}, false, 0); });
        enviando.wait();
        ASSERT_TRUE(m.bandeja.atributos);
        m.bandeja.atributos->ao_menu("sair");
      });
    });
    const std::string diario = testing::internal::GetCapturedStderr();
    EXPECT_EQ(codigo, 0);
    EXPECT_NE(diario.find("[app] saindo com ditado ainda sem resposta"), std::string::npos) << diario;
    EXPECT_EQ(restos.size(), 2u);
    // The pair went to disk beside the upload; the history learns of it at the next start.
    EXPECT_EQ(extensoes_em(m.pasta / "pendentes"), (std::set<std::string>{".json", ".wav"}));
    EXPECT_TRUE(historico::carregar_historico(m.pasta).empty());
    comporta.abrir();
  }
  restos.clear();  // the completion ends against the kept application: its failure lists the pair
  EXPECT_EQ(historico::carregar_historico(m.pasta).size(), 1u);
}

TEST(SaidaNoEnvio, PedidoDoSistemaNoMeioDaGravacaoGuardaOAudioESaiComZero) {
  teste::MundoDoApp m;
  hotkey::ManipuladorDeTeclas manipulador{m.relogio};
  auto captador = um_microfone();
  base::Tarefas tarefas(2, 1);
  app::Partida p{m.aplicacao, nullptr, &m.janelas, &m.bandeja, &m.processo, &m.relogio};
  p.manipulador_de_teclas = &manipulador;
  p.plataforma.captador = captador;
  bool gravando = false;

  testing::internal::CaptureStderr();
  const int codigo = app::rodar_app(p, tarefas, [&](nucleo::Aplicativo& app) {
    m.aplicacao.postar([&] {
      iniciar_ditado(app);
      gravando = app.ler_estado()->sinais.em_ditado.load() && captador->alimentar(teste::tom_alto(16'000));
      m.aplicacao.pedir_saida("SIGTERM");
    });
  });
  const std::string diario = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(gravando) << diario;
  EXPECT_EQ(codigo, 0);
  EXPECT_EQ(m.aplicacao.codigo_de_saida(), 0);
  EXPECT_NE(diario.find("[app] o sistema pediu pra fechar (SIGTERM)"), std::string::npos) << diario;
  // Nothing waits at the end: the pair was written within the exit's wait.
  EXPECT_EQ(diario.find("[app] saindo com"), std::string::npos) << diario;
  EXPECT_EQ(extensoes_em(m.pasta / "pendentes"), (std::set<std::string>{".json", ".wav"}));
}

// Tells when the exit has stopped the runtime and its own wait is over.
class TarefasQueAvisamAoEncerrar final : public base::Agendador {
 public:
  explicit TarefasQueAvisamAoEncerrar(teste::Trinco& encerradas) : encerradas_(encerradas) {}
  void depois(std::chrono::milliseconds atraso, std::function<void()> tarefa) override {
    tarefas_.depois(atraso, std::move(tarefa));
  }
  void lancar(std::function<void()> tarefa) override { tarefas_.lancar(std::move(tarefa)); }
  bool encerrar(std::chrono::milliseconds limite) override {
    const bool r = tarefas_.encerrar(limite);
    encerradas_.count_down();
    return r;
  }

 private:
  teste::Trinco& encerradas_;
  base::Tarefas tarefas_{2, 1};
};

// A logout in the middle of a recording while the disk stalls: the pair's write is still under way when the
// exit's own wait is over, and the exit waits for it instead of ending under it, saying what it waits for;
// what the log says about the recording is what happened.
TEST(SaidaNoEnvio, DiscoLentoNaSaidaAindaGuardaAGravacao) {
  teste::MundoDoApp m;
  hotkey::ManipuladorDeTeclas manipulador{m.relogio};
  auto captador = um_microfone();
  std::vector<std::shared_ptr<void>> restos;
  teste::Trinco encerradas(1);
  TarefasQueAvisamAoEncerrar tarefas(encerradas);
  app::Partida p{m.aplicacao, nullptr, &m.janelas, &m.bandeja, &m.processo, &m.relogio};
  p.manipulador_de_teclas = &manipulador;
  p.plataforma.captador = captador;
  p.espera_ao_sair = 0ms;
  p.guardar_restos = [&restos](std::shared_ptr<void> r) { restos.push_back(std::move(r)); };
  bool gravando = false;

  testing::internal::CaptureStderr();
  const int codigo = app::rodar_app(p, tarefas, [&](nucleo::Aplicativo& app) {
    m.aplicacao.postar([&] {
      ServicosDoDitado& s = *app.ler_estado()->ditado;
      // The disk stalls from before the write until past the exit's own wait.
      s.lancar_escrita = [&s, &encerradas](std::function<void()> f) {
        s.linhas->escrever([&encerradas, f = std::move(f)] {
          encerradas.wait();
          std::this_thread::sleep_for(100ms);
          f();
        });
      };
      iniciar_ditado(app);
      gravando = app.ler_estado()->sinais.em_ditado.load() && captador->alimentar(teste::tom_alto(16'000));
      m.aplicacao.pedir_saida("SIGTERM");
    });
  });
  // What the exit left on disk, before anything it may have left running goes on.
  const auto no_fim = extensoes_em(m.pasta / "pendentes");
  const std::string diario = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(gravando) << diario;
  EXPECT_EQ(codigo, 0);
  EXPECT_EQ(no_fim, (std::set<std::string>{".json", ".wav"})) << diario;
  EXPECT_TRUE(restos.empty()) << diario;
  const auto esperando = diario.find("[app] saindo: esperando o disco terminar de gravar 1 audio(s) em pendentes");
  const auto gravado = diario.find("[pendente] o audio da gravacao interrompida ficou em pendentes");
  EXPECT_NE(esperando, std::string::npos) << diario;
  EXPECT_NE(gravado, std::string::npos) << diario;
  EXPECT_EQ(diario.find("o audio fica em pendentes"), std::string::npos) << diario;
}

}  // namespace
}  // namespace vozelo::ditado
