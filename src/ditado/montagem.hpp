// How the program builds the dictation during setup: the start-up scan of the pending recordings, and the
// dictation's services over the application's facilities, the audio services, the account and the task
// runtime (completions on threads of their own, media calls on the pool for blocking work). Main thread,
// during setup.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "ditado/servicos.hpp"
#include "nucleo/aplicativo.hpp"

namespace vozelo::ditado {

// Removes the unreadable, expired and surplus pending recordings and lists in the history those that no
// entry names.
void varrer_pendentes_na_partida(nucleo::Aplicativo& app, const std::filesystem::path& pasta_de_dados);

// After `conta` and `audio` are in `estado` (the audio channel, the microphone test, the valid token).
std::shared_ptr<ServicosDoDitado> montar_ditado(nucleo::Aplicativo& app, nucleo::AppState& estado);

}  // namespace vozelo::ditado
