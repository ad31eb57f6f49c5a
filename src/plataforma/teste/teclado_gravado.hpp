// A simulated keyboard that counts the Ctrl taps asked of it and can play what the real one would cause
// (its echo through the key sources) with `ao_tocar`, which runs on the caller's thread. Thread-safe count.
#pragma once

#include <atomic>
#include <functional>

#include "plataforma/teclado.hpp"

namespace vozelo::plataforma::teste {

class TecladoGravado final : public TecladoSimulado {
 public:
  void tocar_ctrl() override {
    ++toques;
    if (ao_tocar) ao_tocar();
  }

  std::atomic<int> toques{0};
  std::function<void()> ao_tocar;
};

}  // namespace vozelo::plataforma::teste
