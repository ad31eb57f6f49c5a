// The hotkey's key sources and simulated Ctrl on X11.
//
// Two independent sources, each on a thread of its own with its own X connections, both report every key
// event of the display as a Windows virtual key: the RECORD extension (every core key event the server
// delivers, as a low-level hook sees them; the program's "hook") and XInput2 raw key events on the root
// window (as raw input sees them; its "raw input"). Neither grabs or selects anything on another client's
// windows, so no key is ever held back. Keys without a Windows equivalent are dropped. A source that cannot
// be installed logs why and ends; the other carries on alone.
//
// Xlib's default error handler ends the process on any protocol error: the program installs its own, which
// ignores (and logs) errors on its own connections and hands those of other connections to the handler that
// was there before (the toolkit's); a lost connection ends only the source that used it.
//
// Threads: `iniciar_fontes_x11` may be called from any thread; the callback runs on the source threads;
// destroying the result stops both threads and joins them. `TecladoX11::tocar_ctrl` may be called from any
// thread (one lock around its connection).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "plataforma/fontes_de_teclas.hpp"
#include "plataforma/teclado.hpp"

namespace vozelo::plataforma::linux {

// The Windows virtual key of an X keysym (left/right modifiers kept apart, AltGr as right Alt), or nothing.
std::optional<std::uint32_t> tecla_virtual_do_keysym(unsigned long keysym);

// Installs the program's X error handlers (once; any thread).
void instalar_tratador_de_erros_x();

struct OpcoesDasFontes {
  bool xrecord = true;
  bool xinput2 = true;
};

class FontesX11 : public FontesDeTeclas {
 public:
  // Blocks until every started source has finished installing (or failed); how many are running.
  virtual int esperar_instalacao() = 0;
};

std::unique_ptr<FontesX11> iniciar_fontes_x11(TratarTecla tratar, OpcoesDasFontes opcoes = {});
// The same, in the shape the hotkey setup takes.
IniciarFontes fontes_x11(OpcoesDasFontes opcoes = {});

// The Ctrl tap through XTest, on a connection of its own opened at construction (none: taps are dropped).
class TecladoX11 final : public TecladoSimulado {
 public:
  TecladoX11();
  ~TecladoX11() override;
  TecladoX11(const TecladoX11&) = delete;
  TecladoX11& operator=(const TecladoX11&) = delete;
  void tocar_ctrl() override;

 private:
  struct Interno;
  std::mutex trava_;
  std::unique_ptr<Interno> interno_;
};

}  // namespace vozelo::plataforma::linux
