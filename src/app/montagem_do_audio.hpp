// How the program builds its audio services during setup: the audio thread over the application's capture
// facility, and the microphone test wired to the shared state (flags, settings), the windows' events, the
// task runtime and the account's valid token for its snippets. Main thread, during setup.
#pragma once

#include <memory>

#include "audio/comandos.hpp"
#include "nucleo/aplicativo.hpp"

namespace vozelo::app {

// Null when the application has no capture facility (a host without audio). `estado` must outlive the
// services (it owns them).
std::shared_ptr<audio::ServicosDeAudio> montar_audio(nucleo::Aplicativo& app, nucleo::AppState& estado);

}  // namespace vozelo::app
