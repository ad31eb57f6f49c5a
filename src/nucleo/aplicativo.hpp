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
#include "nucleo/estado.hpp"
#include "nucleo/plataforma.hpp"
#include "hotkey/manipulador.hpp"
#include "lib/eventos.hpp"
#include "plataforma/aplicacao.hpp"
#include "plataforma/bandeja.hpp"
#include "plataforma/eventos.hpp"
#include "plataforma/janelas.hpp"
#include "sistema/arquivos_de_imagem.hpp"

namespace vozelo::nucleo {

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
  Plataforma plataforma;
  // The key handler: the application's own unless one is injected in its place (tests); never null. The own
  // one stamps with the system clock, the steady clock the hotkey event thread reads. There is no
  // process-wide handler: the key sources, the commands and the settings all take this one.
  std::unique_ptr<hotkey::ManipuladorDeTeclas> manipulador_proprio =
      std::make_unique<hotkey::ManipuladorDeTeclas>(base::relogio_do_sistema());
  hotkey::ManipuladorDeTeclas* manipulador_de_teclas = manipulador_proprio.get();
  // The paths the save dialog answered with in this run: the only ones a page may have written.
  sistema::CaminhosDoDialogo caminhos_do_dialogo;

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
  // The running hotkeys, set by setup and only held here (their type is the composition root's). Declared
  // last so they stop (sources, then the event thread, joined) before the state and the facilities their
  // thread uses go away.
  std::shared_ptr<void> hotkeys;
};

inline AppState* ler_estado(const Aplicativo& app) { return app.ler_estado(); }

// Emits an event to every window (nothing without windows).
void emitir(Aplicativo& app, lib::Evento evento, const base::json::Valor& dados);

}  // namespace vozelo::nucleo
