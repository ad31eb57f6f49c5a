// How the program builds its account state: the `Conta` made from the application's HTTP client and session protection with the build's backend
// settings, the stored session loaded, and the start-up quota read spawned as a task. Main thread, during
// setup.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "nucleo/aplicativo.hpp"
#include "conta/conta.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

// Null when the application has no HTTP client or no session protection (a host without a backend).
// `depois_de_entrar` runs after every completed sign-in (the settings synchronisation).
std::shared_ptr<conta::Conta> montar_conta(nucleo::Aplicativo& app, const std::filesystem::path& pasta_de_dados,
                                           std::function<void()> depois_de_entrar = {});

// The start-up quota read, as a task, whether or not a session is kept.
void iniciar_conta(nucleo::Aplicativo& app, const std::shared_ptr<conta::Conta>& conta);

}  // namespace vozelo::app
