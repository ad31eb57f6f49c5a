// Quitting from the tray while a dictation's upload waits for the server: the program does not wait for the
// reply (the exit's one wait is all it gets), the application is left to the process's end instead of being
// freed under the completion, and the recording is on disk as a pending pair for the next start. The
// system's request to end (a logout) in the middle of a recording ends the program the same way, with the
// recording kept.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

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
  auto captador = std::make_shared<plataforma::teste::CaptadorDeTeste>(
      std::vector<plataforma::teste::DispositivoFalso>{plataforma::teste::DispositivoFalso::chamado(
          "Mic", plataforma::ConfiguracaoDeEntrada{1, 16'000, plataforma::FormatoDeAmostra::F32})});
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

}  // namespace
}  // namespace vozelo::ditado
