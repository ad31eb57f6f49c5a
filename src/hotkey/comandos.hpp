// The page commands that change the hotkeys at once, without saving the settings (the panel stores the new
// text with its next settings save), and the mode-switch step of applying new settings. Any thread (the
// handler's own lock serialises them with the key sources).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "hotkey/manipulador.hpp"
#include "lib/despacho.hpp"

namespace vozelo::hotkey {

// `aplicar_atalho` (`combo`): true when the text became the dictation combination; false keeps the old one.
std::expected<base::json::Valor, std::string> aplicar_atalho(ManipuladorDeTeclas& m, std::string_view combo);

// `aplicar_atalho_modo` (`combo`): true when the mode-switch combination was set, or cleared by a blank text.
std::expected<base::json::Valor, std::string> aplicar_atalho_modo(ManipuladorDeTeclas& m, std::string_view combo);

// `suspender_atalhos` (`suspender`): while the panel captures a new combination the hotkeys only listen.
void suspender_atalhos(ManipuladorDeTeclas& m, bool suspender);

// Applying new settings registers their `atalho_modo`: blank removes the combination, a refused text leaves
// the previous one in force; nothing is reported. The dictation combination is not touched here.
void registrar_atalho_modo_da_config(ManipuladorDeTeclas& m, std::string_view atalho_modo);

// Attaches `aplicar_atalho`, `aplicar_atalho_modo` and `suspender_atalhos` to their names, on the handler the dispatcher supplies
// (`ManipuladorDeTeclas&`, provided by the composition root).
void registrar_comandos_do_hotkey(lib::Despachante& despachante);

}  // namespace vozelo::hotkey
