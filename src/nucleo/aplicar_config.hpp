// The settings commit: makes a complete new settings record the one in force. First, with automatic mode on in
// the record in force and in the new one and a different mode, remembers that mode for the place of the
// latest dictation (the manual exception, "automatico-excecao"); then writes "config.json" (and its backup
// copy), installs it in `AppState` and brings the bar, the mode-switch hotkey (a blank text removes it, a
// refused one leaves the previous combination in force) and the onboarding flag in line. Runs on the main
// thread (the command `salvar_config`), the hotkey thread or a dictation's completion; overlapping calls are
// serialised by the settings store's commit mutex (`confirmar`), so the file and the memory always end with
// the same record. On failure (the write) nothing has changed.
//
// Beside it, the one settings change the hotkey makes itself: the next writing style.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "nucleo/aplicativo.hpp"

namespace vozelo::nucleo {

std::expected<void, std::string> aplicar_config(Aplicativo& app, AppState& estado, lib::Config nova);

// The same commit of the record in force changed by `mudar`, which sees the record under the commit mutex,
// so a commit made meanwhile is never undone.
std::expected<void, std::string> mudar_config(Aplicativo& app, AppState& estado,
                                              const std::function<void(lib::Config&)>& mudar);

// The mode-switch hotkey: the chosen mode becomes the next style (the raw one left out, after the last the
// first) through `aplicar_config`; logs the style's name and emits "vozelo:modo-trocado" with it. With fewer
// than two styles to cycle nothing happens. Hotkey event thread.
void trocar_modo_por_atalho(Aplicativo& app);

}  // namespace vozelo::nucleo
