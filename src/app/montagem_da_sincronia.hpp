// How the program runs its synchronisation: one `Sincronia` over the application's state, asked for a run
// by the setup step and after each sign-in. Built on the main thread during setup; `pedir` from any thread.
#pragma once

#include <memory>

#include "nucleo/aplicativo.hpp"
#include "sincronia/sincronizar.hpp"

namespace vozelo::sincronia {

// A run reads the state through the handle; without a state or an account it does nothing.
std::shared_ptr<Sincronia> montar_sincronia(nucleo::Aplicativo& app);

}  // namespace vozelo::sincronia
