// Makes a complete new settings record the one in force: first, with automatic mode on in the record in force
// and in the new one and a different mode, remembers that mode for the place of the latest dictation (the
// manual exception, "automatico-excecao"); then writes "config.json" (and its backup copy), installs it in
// `AppState` and brings the mode-switch hotkey (a blank text removes it, a refused one leaves the previous
// combination in force) and the onboarding flag in line. Runs on the main thread (the command
// `salvar_config`) or the hotkey thread; overlapping calls are serialised by the settings store's commit
// mutex (`confirmar`), so the file and the memory always end with the same record. On failure (the write)
// nothing has changed.
#pragma once

#include <expected>
#include <string>

#include "nucleo/aplicativo.hpp"

namespace vozelo::nucleo {

std::expected<void, std::string> aplicar_config(Aplicativo& app, AppState& estado, lib::Config nova);

}  // namespace vozelo::nucleo
