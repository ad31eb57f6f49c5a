// The floating bar's assembly: the bar over the application's windows, task runtime and clock, reading the
// shared state's settings and styles. Main thread, during setup.
#pragma once

#include <memory>

#include "app/aplicativo.hpp"
#include "barra/barra.hpp"

namespace vozelo::app {

// Null where the program has no windows. `estado` outlives the bar (the bar is one of its members).
std::shared_ptr<barra::Barra> montar_barra(Aplicativo& app, AppState& estado);

}  // namespace vozelo::app
