// The foreground window of the desktop: which top-level window is in front, what it is (its owner, title,
// executable, class, process), whether it is one of this program's windows, whether it still exists, and
// bringing it back to the front. The dictation reads it when the hotkey goes down (to know where the text
// will be pasted and which application is in front) and again before a hands-free paste.
//
// Window handles are opaque numbers; 0 means "no window". A handle may name a window that has closed since
// it was read: every query then answers its failure value (0, nothing, false), never crashes and never
// reports the error to the user; the core treats an unreadable item as unknown.
//
// Threads: any thread but the main one (the hotkey event thread and the dictation's completion threads call
// it, sometimes at once; the port serialises its own connection). Each query is a short round trip to the
// window system and does not wait on the main loop. `ativar` blocks for its wait (at most about 200 ms).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vozelo::plataforma {

using IdDeJanela = std::uintptr_t;  // 0 = none

class JanelaEmFoco {
 public:
  virtual ~JanelaEmFoco() = default;

  // The active top-level window (the one with the keyboard focus); 0 when there is none.
  virtual IdDeJanela ativa() = 0;

  // The window at the end of its chain of owners (transient-for / owner windows, followed a bounded number of
  // steps); the window itself when it has no owner; 0 when the window is gone.
  virtual IdDeJanela dono_raiz(IdDeJanela janela) = 0;

  // The window's title as UTF-8, whole (the core cuts it to the length it keeps); nothing when unreadable.
  virtual std::optional<std::string> titulo(IdDeJanela janela) = 0;

  // The base name of the executable that owns the window, as the automatic mode's tables name programs
  // (plataforma/nomes_dos_programas.hpp: "chrome.exe", "code.exe", ...), case as reported; nothing when the
  // process or its executable cannot be read.
  virtual std::optional<std::string> executavel(IdDeJanela janela) = 0;

  // The window's class name (on X11 the class part of WM_CLASS); nothing when unreadable.
  virtual std::optional<std::string> classe(IdDeJanela janela) = 0;

  // The id of the process that owns the window; nothing when unknown.
  virtual std::optional<std::uint64_t> processo(IdDeJanela janela) = 0;

  // True when the window, its top-level or its root owner belongs to this process. False for 0 or a gone window.
  virtual bool e_nossa(IdDeJanela janela) = 0;

  // True while the window exists. False for 0.
  virtual bool existe(IdDeJanela janela) = 0;

  // Asks the window system to make the window the active one, then waits until it is (polling), at least
  // 60 ms in all (so the application has settled before keys arrive) and at most about 200 ms. True when the
  // window became active; false for 0, a gone window, a refused request or a wait that ran out.
  virtual bool ativar(IdDeJanela janela) = 0;

  // True when the window is the system's start menu surface, which must be closed (Esc) before a dictation
  // records. A desktop without one answers false.
  virtual bool e_menu_iniciar(IdDeJanela janela) = 0;

  // True when the window is the desktop itself: the root, or the surface a file manager draws its icons on
  // under every other window (a click on the bare desktop gives it the focus). No program's text field
  // lives there. False for 0 and a gone window.
  virtual bool e_area_de_trabalho(IdDeJanela janela) = 0;
};

}  // namespace vozelo::plataforma
