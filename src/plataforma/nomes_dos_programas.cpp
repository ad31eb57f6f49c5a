/*
 * Translates names through two fixed tables, each scanned from the top until a row matches.
 * Program names are matched exactly and fall back to a suffix rule; window classes are matched
 * without ASCII case and fall back to the default paste form. The tables are constant, so calls
 * share no mutable state.
 */
#include "plataforma/nomes_dos_programas.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace vozelo::plataforma {
namespace {

// The count is part of the type: a row added without raising it does not compile.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kApelidos{{
    {"google-chrome", "chrome.exe"},
    {"google-chrome-stable", "chrome.exe"},
    {"google-chrome-beta", "chrome.exe"},
    {"chromium", "chrome.exe"},
    {"chromium-browser", "chrome.exe"},
    {"firefox-esr", "firefox.exe"},
    {"firefox-bin", "firefox.exe"},
    {"microsoft-edge", "msedge.exe"},
    {"microsoft-edge-stable", "msedge.exe"},
    {"brave-browser", "brave.exe"},
    {"vivaldi-bin", "vivaldi.exe"},
    {"code-insiders", "code - insiders.exe"},
    {"codium", "code.exe"},
    {"sublime_text", "sublime_text.exe"},
    {"wezterm-gui", "wezterm-gui.exe"},
    {"telegram-desktop", "telegram.exe"},
    {"thunderbird-bin", "thunderbird.exe"},
}};

// Classes (the class part of WM_CLASS) of the X11 terminal emulators and how each takes a paste by default.
// Each was pasted into under a bare X server with its Debian package's settings.
struct Terminal {
  std::string_view classe;
  FormaDeColar forma;
};
constexpr FormaDeColar kCtrlShiftV{AtalhoDeColar::ctrl_shift_v, SelecaoDeColar::area};
constexpr FormaDeColar kShiftInsertPrimaria{AtalhoDeColar::shift_insert, SelecaoDeColar::primaria};
constexpr std::array<Terminal, 26> kTerminais{{
    {"gnome-terminal", kCtrlShiftV}, {"gnome-terminal-server", kCtrlShiftV}, {"kgx", kCtrlShiftV},
    {"org.gnome.console", kCtrlShiftV}, {"xfce4-terminal", kCtrlShiftV}, {"konsole", kCtrlShiftV},
    {"mate-terminal", kCtrlShiftV}, {"lxterminal", kCtrlShiftV}, {"qterminal", kCtrlShiftV},
    {"tilix", kCtrlShiftV}, {"terminator", kCtrlShiftV}, {"alacritty", kCtrlShiftV},
    {"kitty", kCtrlShiftV}, {"org.wezfurlong.wezterm", kCtrlShiftV}, {"foot", kCtrlShiftV},
    {"sakura", kCtrlShiftV}, {"terminology", kCtrlShiftV}, {"guake", kCtrlShiftV},
    {"tilda", kCtrlShiftV}, {"st-256color", kCtrlShiftV}, {"cool-retro-term", kCtrlShiftV},
    // The xterm family: Shift+Insert pastes PRIMARY; no default key reads CLIPBOARD.
    {"xterm", kShiftInsertPrimaria}, {"uxterm", kShiftInsertPrimaria}, {"urxvt", kShiftInsertPrimaria},
    {"rxvt", kShiftInsertPrimaria}, {"eterm", kShiftInsertPrimaria},
}};

// Folds only A to Z, whatever the locale; other bytes must be identical. The size test comes
// first, so a prefix never matches: "xterm" is not "uxterm" nor "xterm-256color".
bool igual_sem_caixa(std::string_view a, std::string_view b) {
  const auto baixa = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::ranges::equal(a, b, [&](char x, char y) { return baixa(x) == baixa(y); });
}

}  // namespace

std::string nome_de_executavel(std::string_view nome_base) {
  if (nome_base.empty()) return {};
  // Aliases go before the suffix rule, which would turn "firefox-esr" into "firefox-esr.exe". The
  // comparison is case-sensitive, so "Chromium" misses the table and becomes "Chromium.exe".
  for (const auto& [de, para] : kApelidos)
    if (nome_base == de) return std::string(para);
  // The size test keeps substr's start within the name and asks for something before the suffix.
  // "Foo.EXE" has 7 characters, its last four match, and it is returned with its case unchanged.
  if (nome_base.size() > 4 && igual_sem_caixa(nome_base.substr(nome_base.size() - 4), ".exe"))
    return std::string(nome_base);
  return std::string(nome_base) + ".exe";
}

FormaDeColar forma_de_colar(std::string_view classe) {
  for (const auto& t : kTerminais)
    if (igual_sem_caixa(classe, t.classe)) return t.forma;
  // An empty or unlisted class gets the member defaults of FormaDeColar: ctrl_v from area.
  return {};
}

AtalhoDeColar atalho_de_colar(std::string_view classe) { return forma_de_colar(classe).atalho; }

}  // namespace vozelo::plataforma
