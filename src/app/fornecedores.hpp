// The values the dispatcher supplies to the handlers that take them (see lib/despacho.hpp). Of the
// application handle (field "app"): the handle itself, its key handler, the event sender, the main loop, and
// the facilities a session may lack as their slots (windows, clipboard, the user's desktop) with the save
// dialog's answers. Of the shared state (field "state"): the state itself, its stores and their lookups, the
// data folder, the account ("conta") and audio services ("audio"), the state's optional members as their
// slots (bar, audio, account: null in a host without them), and what only the root can do for an area (the
// bar's profile update, the onboarding's release). Each is looked up at the call, so a call made before the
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
