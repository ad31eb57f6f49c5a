// Simulated keystrokes for the dictation: the paste keystroke and Esc, sent to the window that has the
// keyboard focus as if typed. The injected events are ordinary key events for every program (the hotkey's
// key sources see them too).
//
// `colar` sends the paste keystroke it is given (Ctrl+V, a terminal's Ctrl+Shift+V, the xterm family's
// Shift+Insert): the caller has decided it from the target window's class (`plataforma::forma_de_colar`).
// `esc` clicks Esc once. Every key a call pressed is released again before it
// returns, also when a later step failed, so no key stays down.
//
// A key still held when a keystroke goes out joins it (Super held turns Ctrl+V into Super+Ctrl+V, which no
// field takes). `seguradas` says which keys are down on the display now, the user's and simulated ones
// alike; `soltar` lets go of those of a list that are down, so the next keystroke reaches the target alone.
// A key let go is not pressed again afterwards: pressed by the simulated keyboard, it would stay down on it
// once the user let go of the real one. Keys are Windows virtual keys, as the hotkey names them.
//
// Failure: a `FalhaDeTecla` says whether the injector could not be set up at all (no display, extension
// missing: `ao_preparar`) or a key event was refused, with the system's text.
//
// Threads: any thread but the main one; calls may come from several threads and are serialised by the
// port. Blocks only for the round trips of the key events.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "plataforma/nomes_dos_programas.hpp"

namespace vozelo::plataforma {

struct FalhaDeTecla {
  bool ao_preparar = false;  // the injector could not be created; otherwise one key event failed
  std::string texto;
};

class InjetorDeTeclas {
 public:
  virtual ~InjetorDeTeclas() = default;

  virtual std::expected<void, FalhaDeTecla> colar(AtalhoDeColar atalho) = 0;
  virtual std::expected<void, FalhaDeTecla> esc() = 0;
  // Those of `teclas` that are down now, in the order given.
  virtual std::expected<std::vector<std::uint32_t>, FalhaDeTecla> seguradas(std::span<const std::uint32_t> teclas) = 0;
  virtual std::expected<void, FalhaDeTecla> soltar(std::span<const std::uint32_t> teclas) = 0;
};

}  // namespace vozelo::plataforma
