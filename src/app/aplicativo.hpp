// The application handle that commands, window handlers and tasks are given: the platform facilities, the
// task runtime, the clock, the process-wide values and the state store holding `AppState`.
//
// The store is set once (`guardar_estado`, main thread, during setup) and read from any thread
// (`ler_estado`: null until then). The facilities follow their own thread contracts; `janelas` and `bandeja`
// are null where the program runs without windows (the dispatch host).
#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "base/tarefas.hpp"
#include "base/tempo.hpp"
#include "app/estado.hpp"
#include "hotkey/manipulador.hpp"
#include "lib/eventos.hpp"
#include "plataforma/ambiente.hpp"
#include "plataforma/aplicacao.hpp"
#include "plataforma/area_de_transferencia.hpp"
#include "plataforma/bandeja.hpp"
#include "plataforma/eventos.hpp"
#include "plataforma/fontes_de_teclas.hpp"
#include "plataforma/http.hpp"
#include "plataforma/injetor_de_teclas.hpp"
#include "plataforma/janela_em_foco.hpp"
#include "plataforma/janelas.hpp"
#include "plataforma/midia.hpp"
#include "plataforma/captura.hpp"
#include "plataforma/dialogos.hpp"
#include "plataforma/inicio_automatico.hpp"
#include "plataforma/flac.hpp"
#include "plataforma/protecao.hpp"
#include "plataforma/som.hpp"
#include "plataforma/teclado.hpp"
#include "sistema/arquivos_de_imagem.hpp"

namespace vozelo::app {

struct HotkeysDoApp;

struct AtrasosDoVigia {
  std::chrono::milliseconds primeira_olhada{15'000};
  std::chrono::milliseconds depois_do_reload{12'000};
};

struct Aplicativo {
  Aplicativo(plataforma::Aplicacao& a, base::Agendador& t, plataforma::Janelas* j, plataforma::Bandeja* b,
             plataforma::DestinoDeEventos* e, ValoresDoProcesso& p = valores_do_processo(),
             base::Relogio& r = base::relogio_do_sistema())
      : aplicacao(a), tarefas(t), janelas(j), bandeja(b), eventos(e ? e : j), processo(p), relogio(r) {}
  Aplicativo(const Aplicativo&) = delete;
  Aplicativo& operator=(const Aplicativo&) = delete;

  plataforma::Aplicacao& aplicacao;
  base::Agendador& tarefas;
  plataforma::Janelas* janelas;
  plataforma::Bandeja* bandeja;
  plataforma::DestinoDeEventos* eventos;
  ValoresDoProcesso& processo;
  base::Relogio& relogio;
  AtrasosDoVigia atrasos_do_vigia;
  // The backend client's facilities; null where the program runs without a backend.
  std::shared_ptr<plataforma::ClienteHttp> cliente_http;
  std::shared_ptr<plataforma::ProtecaoDeSessao> protecao_de_sessao;
  // The audio facilities; null where the program runs without audio.
  std::shared_ptr<plataforma::Captador> captador;
  std::shared_ptr<plataforma::CodificadorFlac> flac;
  // The hotkey's facilities: the key sources (empty: none), the Ctrl tap (null: none) and the key handler:
  // the application's own unless one is injected in its place (tests); never null. The own one stamps with
  // the system clock, the steady clock the hotkey event thread reads. There is no process-wide handler: the
  // key sources, the commands and the settings all take this one.
  plataforma::IniciarFontes iniciar_fontes;
  std::shared_ptr<plataforma::TecladoSimulado> teclado;
  std::unique_ptr<hotkey::ManipuladorDeTeclas> manipulador_proprio =
      std::make_unique<hotkey::ManipuladorDeTeclas>(base::relogio_do_sistema());
  hotkey::ManipuladorDeTeclas* manipulador_de_teclas = manipulador_proprio.get();
  // The cue player (null: no cues), set once before anything plays; there is no process-wide player.
  std::shared_ptr<plataforma::TocadorDeSom> tocador;
  // The dictation's facilities: foreground window, paste keys, clipboard, media sessions (null: none).
  std::shared_ptr<plataforma::JanelaEmFoco> janela_em_foco;
  std::shared_ptr<plataforma::InjetorDeTeclas> injetor;
  std::shared_ptr<plataforma::AreaDeTransferencia> area_de_transferencia;
  std::shared_ptr<plataforma::SessoesDeMidia> midia;
  // The shell's facilities for the pages: the native save dialog (main thread), start with the session, the
  // user's desktop (browser, downloads folder); null: none.
  std::shared_ptr<plataforma::DialogoDeSalvar> dialogo;
  std::shared_ptr<plataforma::InicioAutomatico> inicio_automatico;
  std::shared_ptr<plataforma::AmbienteDoUsuario> ambiente;
  // The paths the save dialog answered with in this run: the only ones a page may have written.
  sistema::CaminhosDoDialogo caminhos_do_dialogo;
  // The bar window's creation and showing, set by the bar's assembly; empty until the bar is part of the
  // program. Any thread.
  std::function<std::expected<void, std::string>()> criar_janela_barra;
  std::function<void()> garantir_barra;

  // Places the state; only the first call has an effect.
  void guardar_estado(std::unique_ptr<AppState> estado) {
    if (dono_) return;
    dono_ = std::move(estado);
    estado_.store(dono_.get(), std::memory_order_release);
  }
  AppState* ler_estado() const { return estado_.load(std::memory_order_acquire); }

 private:
  std::unique_ptr<AppState> dono_;
  std::atomic<AppState*> estado_{nullptr};

 public:
  // The running hotkeys, set by setup. Declared last so they stop (sources, then the event thread, joined)
  // before the state and the facilities their thread uses go away.
  std::shared_ptr<HotkeysDoApp> hotkeys;
};

inline AppState* ler_estado(const Aplicativo& app) { return app.ler_estado(); }

// Emits an event to every window (nothing without windows).
void emitir(Aplicativo& app, lib::Evento evento, const base::json::Valor& dados);

}  // namespace vozelo::app
