// The hotkeys in the running program: what the hotkey event thread reaches of the shell (the dictation
// actions and the pages' event emitter) and the setup step that registers both combinations and starts the
// key sources and the event thread.
//
// The four actions are the dictation's (app/acoes_do_atalho.hpp); key events of the dictation combination are
// also shown to the pages ("vozelo:tecla").
//
// Threads: `iniciar_hotkeys_do_app` runs once, on the main thread, after the state is stored. The actions
// run on the hotkey event thread. The running value is kept in `Aplicativo::hotkeys` until the application
// handle goes; it refers to `AppState::sinais.travado`, the actions and the emitter, all of which outlive it.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "app/acoes_do_atalho.hpp"
#include "hotkey/acoes_do_ditado.hpp"
#include "hotkey/iniciar.hpp"
#include "nucleo/aplicativo.hpp"

namespace vozelo::app {

struct HotkeysDoApp {
  explicit HotkeysDoApp(nucleo::Aplicativo& app) : acoes(app) {}
  AcoesDoAtalho acoes;
  std::unique_ptr<hotkey::HotkeysEmExecucao> em_execucao;  // after `acoes`: stops first
};

// `atalho` is setup's copy of the stored dictation combination; the mode-switch one is read from the state's
// settings. A stored text that is refused falls back to "F8" (logged). Error: a thread could not be
// started (the system's text).
std::expected<void, std::string> iniciar_hotkeys_do_app(nucleo::Aplicativo& app, nucleo::AppState& estado,
                                                        std::string atalho);

}  // namespace vozelo::app
