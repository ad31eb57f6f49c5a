/*
 * Runs the callback at once when idle; otherwise each retry moves it into a new scheduled task.
 */
#include "atualizacao/portao.hpp"

namespace vozelo::atualizacao {

void PortaoDoDitado::quando_ocioso(std::function<void()> entao) {
  if (!ocupado_()) {
    entao();
    return;
  }
  agendador_.depois(intervalo_, [this, entao = std::move(entao)]() mutable { quando_ocioso(std::move(entao)); });
}

}  // namespace vozelo::atualizacao
