// The names the core knows programs by, shared by every port of the foreground probe and of the keys.
//
// `nome_de_executavel`: the automatic mode's tables name Windows executables ("chrome.exe"); a port on
// another system reports the base name of the running executable through this, so the tables match: a short
// alias table for the common names that differ ("google-chrome", "chromium" -> "chrome.exe",
// "firefox-esr" -> "firefox.exe", ...), otherwise the name with ".exe" appended (a name that already ends in
// ".exe" stays). Empty stays empty.
//
// `forma_de_colar`: how a window takes a paste, from its class name (compared without regard to ASCII case),
// in one table of the X11 terminal emulators: most take Ctrl+Shift+V from CLIPBOARD (their Ctrl+V inserts a
// literal control character); the xterm family (xterm, rxvt-unicode, Eterm) has no default key for CLIPBOARD
// at all and pastes PRIMARY on Shift+Insert, so the text must be offered there too; everything else takes
// Ctrl+V from CLIPBOARD. `atalho_de_colar` is its keystroke alone.
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vozelo::plataforma {

std::string nome_de_executavel(std::string_view nome_base);

enum class AtalhoDeColar { ctrl_v, ctrl_shift_v, shift_insert };
// The selection the keystroke pastes from: the clipboard (CLIPBOARD) or the selected text (X11's PRIMARY).
enum class SelecaoDeColar { area, primaria };

struct FormaDeColar {
  AtalhoDeColar atalho = AtalhoDeColar::ctrl_v;
  SelecaoDeColar selecao = SelecaoDeColar::area;
  bool operator==(const FormaDeColar&) const = default;
};

FormaDeColar forma_de_colar(std::string_view classe_da_janela);
AtalhoDeColar atalho_de_colar(std::string_view classe_da_janela);

}  // namespace vozelo::plataforma
