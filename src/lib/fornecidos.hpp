// Named values the composition root supplies to the areas' handlers (see lib/despacho.hpp) where the plain
// type would say too little: the dispatcher finds a supplied value by its type, and a path or a function
// could be any of several. Read-only once built; any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "lib/config.hpp"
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

// The settings commit, for an area that changes a few settings itself: `mudar` edits the record in force
// under the commit mutex, then "config.json" is written and only then the record installed and the program
// brought in line with it. A failed write changes nothing and answers its text. Main thread or any task.
struct MudancaDaConfig {
  const std::function<std::expected<void, std::string>(const std::function<void(Config&)>&)> mudar;
};

}  // namespace vozelo::lib
