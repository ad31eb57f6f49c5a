// The paste: the text goes to the clipboard, the paste keystroke goes to the window with the keyboard focus,
// and the user's own clipboard content (every form it had) comes back 250 ms later, or as soon as the target
// window has asked for the dictated text when it had not by then (5 s at most: a target that has not asked
// by then did not get the dictation, `alvo_pediu_o_texto`), or at once when the program ends
// (`devolver_na_saida`); and the single Esc a dictation sends to close the start menu. The dictated text is
// offered marked for clipboard managers to leave out of their history; the user's content comes back as it
// was, and a copy that cannot be kept is said in the log.
//
// The keystroke never goes out with a modifier of the hotkeys held (the target would take Super+Ctrl+V,
// Alt+Ctrl+V: nothing lands): the paste waits for the user to let go, at most `kLimiteDaSoltura` (polled every
// `kPassoDaSoltura`), and longer only while the dictation combination is held as the hotkey, since letting
// its keys go would end the next dictation. What is still held then is let go through the injector and
// not pressed again; a key the injector cannot let go fails the paste, and the dictated text stays on the
// clipboard. The main thread does not wait: it lets go at once.
//
// The keystroke is decided here, once, and handed to the injector as it is: the one the target's class
// takes (`plataforma::forma_de_colar`: Ctrl+V, a terminal's Ctrl+Shift+V, or Shift+Insert for the xterm
// family, which pastes PRIMARY: the text is offered there too and the user's PRIMARY text given back with
// the clipboard's). It goes out with exactly the modifiers it needs:
// a Shift, Alt or Super the user still holds (Shift held turns Ctrl+V into Ctrl+Shift+V, Paste Special in
// an office suite) is waited for like the hotkey's, then let go, never pressed again.
//
// Nothing is sent where nothing could take the text: no window in focus, a window that is gone, or one of
// the program's own windows outside a text field. The text stays on the clipboard for the user's own paste,
// the user's content comes back as after a paste, and the answer says the paste had no destination.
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

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ditado/servicos.hpp"
#include "base/tarefas.hpp"
#include "base/tempo.hpp"
#include "plataforma/nomes_dos_programas.hpp"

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

// What became of a paste: the keystroke went out (or nothing needed pasting), or nothing could take the text.
enum class Colagem { colada, sem_destino };

std::expected<Colagem, std::string> colar_texto(ServicosDoDitado& s, base::Agendador& agendador,
                                                base::Relogio& relogio, std::string_view texto,
                                                plataforma::Chamador chamador);

// The modifiers that would change the keystroke if held as it goes out: every one it does not use itself.
std::vector<std::uint32_t> modificadores_alheios(plataforma::AtalhoDeColar atalho);

// Whether the target of the latest paste has asked for the dictated text (from the selection its keystroke
// pastes): waits for it through `relogio` at most `kLimiteDoRestauro`, polled every `kPassoDoRestauro`.
// A target that has not asked by then gets the user's content back instead, so its paste is not confirmed;
// the program ending meanwhile answers at once, likewise. A later paste, another program taking the
// selection, or a target of our own (its page reads our clipboard inside the process, unseen) leaves
// nothing to tell: confirmed. A worker only (the main loop serves the request).
bool alvo_pediu_o_texto(ServicosDoDitado& s, base::Relogio& relogio);

// As the program ends (main thread, before the loop stops): a restore still pending is done now, so what
// the program hands on at exit is the user's own content, never a dictation waiting to be taken back; no
// restore runs after it.
void devolver_na_saida(ServicosDoDitado& s);

// Whether a window can take a paste: there is one, it still exists, it is not the desktop itself, and it is
// not one of the program's own windows without a text field in focus (asked only of a worker: the main thread cannot wait for its pages).
bool pode_receber(ServicosDoDitado& s, plataforma::IdDeJanela alvo, plataforma::Chamador chamador);

std::expected<void, std::string> tocar_esc(ServicosDoDitado& s);

}  // namespace vozelo::ditado
