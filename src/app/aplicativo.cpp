// The application handle's event helper (see app/aplicativo.hpp).
#include "app/aplicativo.hpp"

#include "lib/eventos.hpp"

namespace vozelo::app {

void emitir(Aplicativo& app, lib::Evento evento, const base::json::Valor& dados) {
  if (app.eventos) lib::emitir(*app.eventos, evento, dados);
}

}  // namespace vozelo::app
