// The foreground-window probes of a dictation, over the platform's foreground window: the start-menu test,
// the application a window belongs to (executable name and title of its root owner), whether a window is one
// of ours, and the one-line description the log shows. The probes never fail: an unreadable item is empty
// (or "nenhuma" for the description of no window). Any thread but the main one (the platform's contract).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "plataforma/janela_em_foco.hpp"

namespace vozelo::foco {

using plataforma::IdDeJanela;
using plataforma::JanelaEmFoco;

// The longest title kept, in UTF-16 units (what a 512-unit buffer holds besides its terminator).
inline constexpr std::size_t kUnidadesDoTitulo = 511;

// The title made valid UTF-8 (ill-formed bytes replaced) and cut at the last whole character that fits in
// `kUnidadesDoTitulo` UTF-16 units.
std::string cortar_titulo(std::string_view titulo);

bool e_menu_iniciar(JanelaEmFoco& foco, IdDeJanela janela);

// (executable file name with its case, title) of the window's root owner (the window itself when it has
// none); two empty texts for no window.
std::pair<std::string, std::string> app_da_janela(JanelaEmFoco& foco, IdDeJanela janela);

// False for no window; otherwise whether it (or its top-level, or its root owner) belongs to this process.
bool janela_e_nossa(JanelaEmFoco& foco, IdDeJanela janela);

// "nenhuma", or "hwnd=0x1a2b classe=NAME pid=N (eu=M)"; an unknown class is empty and an unknown pid 0.
std::string descrever_janela(JanelaEmFoco& foco, IdDeJanela janela, std::uint64_t meu_pid);

}  // namespace vozelo::foco
