// The application handle's event helper (see nucleo/aplicativo.hpp).
#include "nucleo/aplicativo.hpp"

#include "lib/eventos.hpp"

namespace vozelo::nucleo {

void emitir(Aplicativo& app, lib::Evento evento, const base::json::Valor& dados) {
  if (app.eventos) lib::emitir(*app.eventos, evento, dados);
}

}  // namespace vozelo::nucleo
