// The event emitter the personal data commands take, built over the application's event destination (every
// window). Any thread; a missing destination drops the events.
#pragma once

#include "nucleo/aplicativo.hpp"
#include "lib/eventos.hpp"
#include "lib/loja.hpp"

namespace vozelo::nucleo {

inline lib::Emissor emissor_do_app(Aplicativo& app) {
  return [&app](lib::Evento evento, const base::json::Valor& carga) {
    if (app.eventos) lib::emitir(*app.eventos, evento, carga);
  };
}

}  // namespace vozelo::nucleo
