// What the hotkey event thread reaches of the program, over the application handle: the dictation's start,
// release and hands-free state (ditado/ditado.hpp) and the mode switch (nucleo/aplicar_config.hpp). Hotkey
// event thread; they block it as the flow does and never throw.
#pragma once

#include "hotkey/acoes_do_ditado.hpp"
#include "nucleo/aplicativo.hpp"

namespace vozelo::app {

class AcoesDoAtalho final : public hotkey::AcoesDoDitado {
 public:
  explicit AcoesDoAtalho(nucleo::Aplicativo& app) : app_(app) {}
  void iniciar_ditado() override;
  void soltar_ditado() override;
  void trocar_modo_por_atalho() override;
  void emitir_estado_travado() override;

 private:
  nucleo::Aplicativo& app_;
};

}  // namespace vozelo::app
