// Simulated keys sent to the system as if typed. `tocar_ctrl` presses and releases the Control key once (the
// hotkey uses it so a released Windows or Alt key does not open the Start menu or a window's menu bar). The
// injected events come back through the key sources like real ones. Any thread; returns at once; a failure
// (no display, extension refused) sends nothing and is silent.
#pragma once

namespace vozelo::plataforma {

class TecladoSimulado {
 public:
  virtual ~TecladoSimulado() = default;
  virtual void tocar_ctrl() = 0;
};

}  // namespace vozelo::plataforma
