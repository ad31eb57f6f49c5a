// The names the core knows programs by, shared by every port of the foreground probe and of the keys.
//
// `nome_de_executavel`: the automatic mode's tables name Windows executables ("chrome.exe"); a port on
// another system reports the base name of the running executable through this, so the tables match: a short
// alias table for the common names that differ ("google-chrome", "chromium" -> "chrome.exe",
// "firefox-esr" -> "firefox.exe", ...), otherwise the name with ".exe" appended (a name that already ends in
// ".exe" stays). Empty stays empty.
//
// `atalho_de_colar`: the paste keystroke a window takes, from its class name (compared without regard to
// ASCII case): terminal emulators take Ctrl+Shift+V (their Ctrl+V inserts a literal control character),
// everything else Ctrl+V.
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vozelo::plataforma {

std::string nome_de_executavel(std::string_view nome_base);

enum class AtalhoDeColar { ctrl_v, ctrl_shift_v };

AtalhoDeColar atalho_de_colar(std::string_view classe_da_janela);

}  // namespace vozelo::plataforma
