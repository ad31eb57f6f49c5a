// The end of the program while work is still in flight: a slow task and a slow backend call, both holding the
// application and the dispatcher, outlive the loop. Run under AddressSanitizer this catches a freed
// application or dispatcher used by a task that was still running.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "apoio/trinco.hpp"
#include "apoio/mundo_do_app.hpp"
#include "app/inicio.hpp"
#include "base/tarefas.hpp"
#include "hotkey/manipulador.hpp"
#include "plataforma/teste/http_de_teste.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"

namespace vozelo::app {
namespace {

using plataforma::FalhaHttp;
using plataforma::PedidoHttp;
using plataforma::RespostaHttp;

TEST(Saida, TarefaLentaEChamadaAoServidorSobrevivemAoFimDoLaco) {
  teste::MundoDoApp m;
  hotkey::ManipuladorDeTeclas manipulador{m.relogio};
  std::vector<std::shared_ptr<void>> restos;  // destroyed after the runtime below has joined

  vozelo::teste::Trinco pedido_chegou(1), tarefa_comecou(1), soltar(1);
  auto http = std::make_shared<plataforma::teste::ClienteHttpDeTeste>();
  http->responder_com([&](const PedidoHttp&) -> std::expected<RespostaHttp, FalhaHttp> {
    pedido_chegou.count_down();
    soltar.wait();
    return RespostaHttp{500, {}, "{}"};
  });

  std::mutex trava;
  std::optional<bool> respondeu;
  bool leu_o_estado = false;
  std::atomic<bool> rodou_depois{false};
  {
    base::Tarefas tarefas(2, 1);
    Partida p{m.aplicacao, nullptr, &m.janelas, &m.bandeja, &m.processo, &m.relogio};
    p.manipulador_de_teclas = &manipulador;
    p.plataforma.cliente_http = http;
    p.plataforma.protecao_de_sessao = std::make_shared<plataforma::teste::ProtecaoDeTeste>();
    p.espera_ao_sair = std::chrono::milliseconds(0);
    p.guardar_restos = [&restos](std::shared_ptr<void> r) { restos.push_back(std::move(r)); };

    testing::internal::CaptureStderr();
    const int codigo = rodar_app(p, tarefas, [&](nucleo::Aplicativo& app) {
      m.aplicacao.postar([&] {
        tarefas.lancar([&] {
          tarefa_comecou.count_down();
          soltar.wait();
          std::lock_guard t(trava);
          leu_o_estado = app.ler_estado() != nullptr && app.ler_estado()->config.copia().tema == "escuro";
        });
        m.janelas.chamar("conta_pedir_codigo", R"({"email":"ana@exemplo.com"})", "main",
                         [&](bool ok, std::string) {
                           std::lock_guard t(trava);
                           respondeu = ok;
                         });
        tarefa_comecou.wait();
        pedido_chegou.wait();
        // The loop ends here, with both still running.
      });
    });
    const std::string diario = testing::internal::GetCapturedStderr();
    EXPECT_EQ(codigo, 0);
    EXPECT_NE(diario.find("[app] saindo com tarefas ainda em andamento"), std::string::npos) << diario;
    EXPECT_EQ(restos.size(), 2u);

    // The runtime takes nothing new once the loop has ended.
    tarefas.lancar([&] { rodou_depois = true; });

    soltar.count_down();
  }  // joins the runtime: the two in-flight calls finish against the kept application and dispatcher
  EXPECT_TRUE(leu_o_estado);
  EXPECT_FALSE(rodou_depois);
  ASSERT_TRUE(respondeu.has_value());
  EXPECT_FALSE(*respondeu);
}

}  // namespace
}  // namespace vozelo::app
