/*
 * Assembles the Linux program on one stack frame and runs it until the process ends. The X11
 * session is checked first, then the toolkit, windows and tray are built, and the remaining
 * facilities are stored in one `Partida` that the application shell receives. The shell's return
 * value becomes the exit code. Both ways out use `_Exit`, so no local is ever destroyed and tasks
 * still running can go on using them.
 */
#include "programa_linux.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/tarefas.hpp"
#include "app/inicio.hpp"
#include "app/inicio_da_demonstracao.hpp"
#include "lib/diario.hpp"
#include "plataforma/linux/ambiente_gio.hpp"
#include "plataforma/linux/aplicacao_gtk.hpp"
#include "plataforma/linux/atualizacao_linux.hpp"
#include "plataforma/linux/area_de_transferencia_gtk.hpp"
#include "plataforma/linux/caminho_do_programa.hpp"
#include "plataforma/linux/entrega_a_guarda.hpp"
#include "plataforma/linux/bandeja_indicador.hpp"
#include "plataforma/linux/dialogo_gtk.hpp"
#include "plataforma/linux/http_curl.hpp"
#include "plataforma/linux/inicio_automatico_xdg.hpp"
#include "plataforma/linux/injetor_xtest.hpp"
#include "plataforma/linux/janela_em_foco_x11.hpp"
#include "plataforma/linux/janelas_gtk.hpp"
#include "plataforma/linux/midia_mpris.hpp"
#include "plataforma/linux/protecao_secret.hpp"
#include "plataforma/linux/sessao_x11.hpp"
#include "plataforma/linux/captura_pulse.hpp"
#include "plataforma/linux/flac.hpp"
#include "plataforma/linux/som_pulse.hpp"
#include "plataforma/linux/teclas_x11.hpp"
#include "plataforma/paginas.hpp"

namespace {

// The Ctrl tap's X connection is opened on the first tap, so the program's X error handler is installed
// after the toolkit has opened its display (the key sources install it during setup) and chains to its handler.
class TecladoNaPrimeiraVez final : public vozelo::plataforma::TecladoSimulado {
 public:
  void tocar_ctrl() override {
    // Concurrent first taps wait here for a single construction. If the constructor throws, the
    // flag stays unset and the next tap tries again.
    std::call_once(uma_vez_, [this] { teclado_ = std::make_unique<vozelo::plataforma::linux::TecladoX11>(); });
    teclado_->tocar_ctrl();
  }

 private:
  std::once_flag uma_vez_;
  std::unique_ptr<vozelo::plataforma::linux::TecladoX11> teclado_;
};

}  // namespace

namespace vozelo {

void rodar_programa_linux(int argc, char** argv, AjustesDoPrograma ajustes) {
  // Must come before the toolkit is built, so that a session that cannot be used ends with a
  // message on stderr and exit code 1.
  if (auto sessao = plataforma::linux_::abrir_sessao_x11(); !sessao) {
    std::fprintf(stderr, "%s\n", sessao.error().c_str());
    std::fflush(nullptr);
    std::_Exit(1);
  }
  plataforma::AplicacaoGtk aplicacao(argc, argv);
  // An empty page source falls back to `procurar_pagina`.
  plataforma::JanelasGtk janelas(ajustes.paginas ? std::move(ajustes.paginas)
                                                 : plataforma::FonteDePaginas(plataforma::procurar_pagina));
  // The wrapper is given a reference to `janelas`, so it is declared after it. With no wrapper
  // function, or one that returns null, the shell gets `janelas` itself.
  std::unique_ptr<plataforma::Janelas> envolvidas =
      ajustes.envolver_janelas ? ajustes.envolver_janelas(janelas) : nullptr;
  plataforma::BandejaIndicador bandeja;
  auto* tarefas = new base::Tarefas();
  // Holds plain pointers to the locals above, which stay valid because this function never
  // returns. Every field below has to be filled before `rodar_app` reads it.
  app::Partida p{aplicacao, &aplicacao, envolvidas ? envolvidas.get() : &janelas, &bandeja};
  p.plataforma.tocador = std::make_shared<plataforma::TocadorPulse>();
  // curl's own account of a transport failure (English, with addresses) is for the log; the user gets ours.
  p.plataforma.cliente_http = plataforma::linux_::criar_cliente_http(
      std::chrono::seconds(60), [](std::string_view linha) { lib::escrever_no_diario(lib::texto_de_fora(linha)); });
  p.plataforma.protecao_de_sessao = plataforma::linux_::criar_protecao_de_sessao();
  p.plataforma.captador = std::make_shared<plataforma::linux::CaptadorPulse>();
  p.plataforma.flac = std::make_shared<plataforma::linux::CodificadorFlacLinux>();
  p.plataforma.iniciar_fontes = plataforma::linux::fontes_x11();
  p.plataforma.teclado = std::make_shared<TecladoNaPrimeiraVez>();
  p.sistema_de_atualizacao = plataforma::linux_::criar_sistema_de_atualizacao();
  p.plataforma.janela_em_foco = std::make_shared<plataforma::linux::JanelaEmFocoX11>();
  p.plataforma.injetor = std::make_shared<plataforma::linux::InjetorXTest>();
  // The guard program is looked for in the directory of the running executable, so the two must be
  // installed side by side.
  auto area = std::make_shared<plataforma::linux::AreaDeTransferenciaGtk>(
      aplicacao, std::chrono::seconds(2),
      plataforma::linux_::caminho_do_programa().parent_path() / plataforma::linux::kProgramaDaGuarda);
  p.plataforma.area_de_transferencia = area;
  // What the program still serves on the clipboard outlives it.
  aplicacao.ao_encerrar([area] {
    if (auto r = area->guardar_ao_sair(); !r)
      lib::escrever_no_diario("[clipboard] o que estava na área de transferência se perdeu ao sair: " + r.error());
  });
  p.plataforma.midia = std::make_shared<plataforma::linux::SessoesMpris>();
  p.plataforma.dialogo = std::make_shared<plataforma::DialogoGtk>();
#ifdef VOZELO_DEMONSTRACAO
  // The demonstration build puts the platform's automatic start behind a wrapper; the other build
  // passes it on directly.
  p.plataforma.inicio_automatico =
      std::make_shared<app::InicioSoNaBuildDeVerdade>(plataforma::criar_inicio_automatico());
#else
  p.plataforma.inicio_automatico = plataforma::criar_inicio_automatico();
#endif
  p.plataforma.ambiente = std::make_shared<plataforma::linux::AmbienteGio>();
  const int codigo = app::rodar_app(p, *tarefas);
  // `_Exit` runs no exit handlers and need not flush streams, so buffered output could be lost
  // without this.
  std::fflush(nullptr);
  std::_Exit(codigo);
}

}  // namespace vozelo
