// Named values the composition root supplies to the areas' handlers (see lib/despacho.hpp) where the plain
// type would say too little: the dispatcher finds a supplied value by its type, and a path or a function
// could be any of several. Read-only once built; any thread.
#pragma once

#include <filesystem>

#include "lib/eventos.hpp"

namespace vozelo::lib {

// The user's data folder, where every store keeps its file.
struct PastaDeDados {
  const std::filesystem::path caminho;
};

// The sender of events to every window of the program; it drops them where there are no windows.
struct EmissorDoApp {
  const Emissor emitir;
};

}  // namespace vozelo::lib
