// The values the dispatcher supplies to the handlers that take them (see lib/despacho.hpp): the application
// handle (field "app"), its key handler ("manipulador_de_teclas"), the shared state ("state"), the state's
// account ("conta") and audio services ("audio"). Each is looked up at the call, so a call made before the
// state is stored, or in a host without a backend or audio, is refused with the dispatcher's "state not
// managed" text. Main thread, before the handlers are registered.
#pragma once

#include <functional>

#include "nucleo/aplicativo.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

using LerEstado = std::function<nucleo::AppState*()>;

// `ler_estado` gives the shared state or null before it is stored; `app` may be null where no handler takes it.
void fornecer_do_app(lib::Despachante& despachante, LerEstado ler_estado, nucleo::Aplicativo* app = nullptr);

// The same over an application handle and its state store.
void fornecer_do_app(lib::Despachante& despachante, nucleo::Aplicativo& app);

}  // namespace vozelo::app
