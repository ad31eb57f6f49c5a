// The shell's own facilities for the pages (the version, the calling window's operations, the pages' small
// store, process control, the native save dialog, start with the session; the updater registers its own,
// atualizacao/ponte.hpp): entries of the one command table under names beginning "plugin:"
// (lib/tabela_de_comandos.cpp), registered with the dispatcher like every other command.
//
// `ligar_ponte` feeds the windows' page calls to the dispatcher (the window layer has read each message once and
// hands on its arguments as read); a "plugin:" name from a window without the facilities'
// permission is refused before it reaches the dispatcher. Main thread (the bridge's).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/despacho.hpp"
#include "plataforma/janelas.hpp"

namespace vozelo::app {

inline constexpr std::string_view kPrefixoDoShell = "plugin:";

// The facilities above, except the updater's; they take the supplied `Aplicativo`.
void registrar_comandos_do_shell(lib::Despachante& despachante);

// Only pages of the windows in `janelas_com_facilidades` may call a "plugin:" name.
void ligar_ponte(plataforma::Janelas& janelas, lib::Despachante& despachante,
                 std::vector<std::string> janelas_com_facilidades);

}  // namespace vozelo::app
