// The white-screen watchdog: a one-shot task that, when the panel page of window "main" has not reported that
// it mounted by the first delay and the window is visible, reloads it once and checks again after the
// second delay, logging each outcome. The delays come from the application handle; the waiting happens on
// the task runtime and the window is touched only on the main thread (through a post). Uses no `AppState`.
#pragma once

#include "nucleo/aplicativo.hpp"

namespace vozelo::app {

void vigiar_tela_branca(nucleo::Aplicativo& app);

}  // namespace vozelo::app
