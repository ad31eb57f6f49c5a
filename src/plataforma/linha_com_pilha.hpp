// A named thread with a stack of a given size, for work that needs more stack than the system's default
// and must not run on the caller's. Defined by each system's port (the same per-system library as the disk
// calls); the core only declares it.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace vozelo::plataforma {

// Runs `trabalho` on a new thread named `nome` (cut to what the system keeps) with a stack of `pilha` bytes
// and waits for it to end. Failure: the thread could not be started (the system's text); `trabalho` then
// never ran. `trabalho` must not throw. Any thread.
std::expected<void, std::string> rodar_em_linha_propria(const char* nome, std::size_t pilha,
                                                         const std::function<void()>& trabalho);

}  // namespace vozelo::plataforma
