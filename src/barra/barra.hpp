// The floating bar window "barra": created hidden and click-through, placed on the primary monitor by the
// settings' anchor, shown on top without ever taking the focus, kept on top by a watcher while in use, moved
// by the user in adjust mode, and replaced when it is gone or its page stopped painting.
//
// Threads. Members marked "any thread" never wait for the main thread: they post the window work to it
// (`Aplicacao::postar`, run in posting order) and return, so the hotkey and audio threads may call them. Members
// marked "main thread" touch the window at once (the synchronous commands, and the posted work itself). The
// topmost watcher is a chain of 700 ms delays on the task runtime; each cycle posts one raise. The flag
// `vigia_ativo` is atomic and the paint request has its own mutex; no lock is held while posting. Always
// held by a shared_ptr: posted work and the watcher keep a weak one and do nothing once the bar is gone.
// A missing window is never an error: every operation that finds none does nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "barra/pintura.hpp"
#include "base/tarefas.hpp"
#include "base/tempo.hpp"
#include "estilos/estilo.hpp"
#include "lib/config.hpp"
#include "lib/eventos.hpp"
#include "plataforma/aplicacao.hpp"
#include "plataforma/eventos.hpp"
#include "plataforma/janelas.hpp"

namespace vozelo::barra {

inline constexpr lib::Evento kEventoDeAjuste = "vozelo:barra-ajuste";
inline constexpr std::chrono::milliseconds kCicloDoVigia{700};
inline constexpr int kCiclosDoVigia = 900;

// What the bar reads of the shared state, each a copy taken under its own lock.
struct FontesDaBarra {
  std::function<lib::Config()> config;
  std::function<estilos::ListaDeEstilos()> estilos;
  std::function<bool()> ditado_liberado;
  // A dictation records, or has not reached its outcome yet.
  std::function<bool()> ditado_em_curso;
};

// The window's attributes: hidden, undecorated, transparent, fixed 392 × 112, on top, out of the taskbar and
// the pager, never focused, and letting the pointer through until adjust mode.
plataforma::AtributosDeJanela atributos_da_barra();

class Barra : public std::enable_shared_from_this<Barra> {
 public:
  // `janelas` and `eventos` may be null (a program without windows): then nothing is ever shown. The bar
  // follows the monitors' changes of `janelas` from then on (`Janelas::ao_mudar_monitores`).
  static std::shared_ptr<Barra> nova(plataforma::Aplicacao& aplicacao, plataforma::Janelas* janelas,
                                     plataforma::DestinoDeEventos* eventos, base::Agendador& tarefas,
                                     base::Relogio& relogio, FontesDaBarra fontes);

  // Any thread.
  // Brings the window in line with these settings on the main thread (`criar_barra`); returns at once.
  void agendar_criar(lib::Config config);
  // Shows the bar on top, starts the watcher when it is not running, records the paint request.
  void mostrar();
  // The page is being sent what it paints (a dictation's first state, after its device opened): the paint
  // request counts from now, replacing the show's, so the wait for a slow device is not taken for a stalled
  // window.
  void esperar_pintura();
  // Clears the watcher flag and hides the window.
  void esconder();
  void destruir();
  // The bar has finished showing a result: the watcher retires at its next cycle, and the next show expects
  // a paint. Before the first-run presentation released dictation, the window is hidden again.
  void repousar();
  // The paint of the page against the pending request; true when the window should be replaced.
  bool registrar_pintura(std::int32_t ms_da_pagina);
  // Replaces a window that stopped painting: destroyed, then set up again from the current settings.
  void recriar_parada();
  // Enters (`ligar`) or leaves adjust mode and tells the pages ("vozelo:barra-ajuste").
  void ajustar(bool ligar);
  // Creates the window; shows it when asked.
  void preparar_janela(bool mostrar);
  // Pushes the profile built from the current settings and these styles ("vozelo:barra").
  void emitir_perfil(const estilos::ListaDeEstilos& estilos);
  bool vigia_ativo() const { return vigia_ativo_.load(); }

  // Main thread.
  void criar_barra(const lib::Config& config);
  // Creates the window when none labelled "barra" exists, placed by the current settings' anchor.
  std::expected<void, std::string> criar_janela();
  void posicionar(std::string_view ancora, std::optional<plataforma::Posicao> salva);
  // The monitors changed (one added, removed, moved or resized, or the desktop's scale): the window is placed
  // again by the current settings, so it never stays where no monitor is.
  void monitores_mudaram();
  // Moves the window whole onto the monitor it overlaps most when part of it is off every monitor; its
  // corner then, in physical pixels, as `posicao`.
  std::optional<plataforma::Posicao> trazer_para_dentro();
  // Re-creates the window when it is gone, then shows it and puts it on top.
  void garantir();
  // true: the window takes the pointer, so the page can drag it; false: the pointer passes through.
  void ajustar_mouse(bool ligar);
  // The window's outer top-left corner in physical pixels; none without a window or when the query fails.
  std::optional<plataforma::Posicao> posicao();
  // The primary monitor's work area; none without a window or a primary monitor.
  std::optional<plataforma::Retangulo> area();
  std::uintptr_t janela_nativa();

  Barra(plataforma::Aplicacao& aplicacao, plataforma::Janelas* janelas, plataforma::DestinoDeEventos* eventos,
        base::Agendador& tarefas, base::Relogio& relogio, FontesDaBarra fontes);

 private:
  plataforma::Janela* janela();
  std::optional<plataforma::Tamanho> tamanho();
  // Neither released by the first-run presentation nor showing a dictation: the window may be hidden.
  bool pode_sumir() const;
  void no_laco(std::function<void(Barra&)> f);
  void destruir_agora();
  void esconder_agora();
  // Starts the topmost watcher when it is not running.
  void acordar_vigia();
  void vigiar(std::uint64_t geracao, int ciclo);

  plataforma::Aplicacao& aplicacao_;
  plataforma::Janelas* janelas_;
  plataforma::DestinoDeEventos* eventos_;
  base::Agendador& tarefas_;
  base::Relogio& relogio_;
  FontesDaBarra fontes_;
  std::atomic<bool> vigia_ativo_{false};
  // Each watcher started carries the generation it was started with; an older one ends at its next cycle,
  // so a flag cleared and set again between two cycles never leaves two watchers running.
  std::atomic<std::uint64_t> geracao_do_vigia_{0};
  PedidoDePintura pedido_de_pintura_;
};

}  // namespace vozelo::barra
