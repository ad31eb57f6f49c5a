// The program's X11 session, opened before anything else of the toolkit: only X11 (the program reads keys,
// focus and the clipboard there), the toolkit started on the display, and every window the program opens
// marked as the program's own: one WM_CLASS, instance and class both "app.vozelo.desktop" (the name the menu
// entry's StartupWMClass gives, so taskbars group the windows under the entry), and the program's icon (the
// one the menu shows, carried inside the program) as every window's _NET_WM_ICON. Main thread, once.
#pragma once

#include <expected>
#include <string>

namespace vozelo::plataforma::linux_ {

// Failure: why, in Portuguese, when there is no X11 display to open (the toolkit would end the process with
// its own English line).
std::expected<void, std::string> abrir_sessao_x11();

}  // namespace vozelo::plataforma::linux_
