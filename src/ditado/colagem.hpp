// The paste: the text goes to the clipboard, the paste keystroke goes to the window with the keyboard focus,
// and the user's own clipboard content (every form it had) comes back 250 ms later, or as soon as the target
// window has asked for the dictated text when it had not by then (5 s at most); and the single Esc a
// dictation sends to close the start menu. The dictated text is offered marked for clipboard managers to
// leave out of their history; the user's content comes back as it was.
//
// The keystroke never goes out with a modifier of the hotkeys held (the target would take Super+Ctrl+V,
// Alt+Ctrl+V: nothing lands): the paste waits for the user to let go, at most `kLimiteDaSoltura` (polled every
// `kPassoDaSoltura`), and longer only while the dictation combination is held as the hotkey, since letting
// its keys go would end the next dictation. What is still held then is let go through the injector and
// not pressed again; a key the injector cannot let go fails the paste, and the dictated text stays on the
// clipboard. The main thread does not wait: it lets go at once.
//
// One paste lock covers a paste from the clipboard read to the end of the keystroke, so overlapping pastes
// never mix. A paste that starts while an earlier restore is still pending keeps that earlier saved
// text as the user's (the clipboard holds the earlier dictated text by then), and only the latest restore
// writes, so the user's real clipboard is what comes back.
//
// Threads: `colar_texto` with `Chamador::outra_linha` on a worker (the completion), which waits for the
// clipboard on the main loop; with `Chamador::linha_principal` on the main thread (`testar_colagem`), which
// never waits for the paste lock: a paste already running makes it fail at once. The restore runs as a
// delayed task of `agendador`, under the paste lock. Waits go through `relogio`.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "ditado/servicos.hpp"
#include "base/tarefas.hpp"
#include "base/tempo.hpp"

namespace vozelo::ditado {

inline constexpr std::chrono::milliseconds kEsperaAntesDeColar{40};
inline constexpr std::chrono::milliseconds kEsperaDoRestauro{250};
inline constexpr std::chrono::milliseconds kPassoDoRestauro{50};
inline constexpr std::chrono::milliseconds kLimiteDoRestauro{5000};
inline constexpr std::chrono::milliseconds kLimiteDaSoltura{1000};
inline constexpr std::chrono::milliseconds kPassoDaSoltura{10};
inline constexpr std::chrono::milliseconds kAssentarDaSoltura{20};
inline constexpr std::string_view kAtalhoAindaApertado =
    "as teclas do atalho continuam apertadas; o texto ficou na área de transferência";
inline constexpr std::string_view kColagemOcupada = "outra colagem está em andamento; tenta de novo";

std::expected<void, std::string> colar_texto(ServicosDoDitado& s, base::Agendador& agendador, base::Relogio& relogio,
                                             std::string_view texto, plataforma::Chamador chamador);

std::expected<void, std::string> tocar_esc(ServicosDoDitado& s);

}  // namespace vozelo::ditado
