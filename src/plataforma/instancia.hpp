// Single instance with hand-over. `reivindicar` is called once, on the main thread, before anything else of
// the program: true when this process is the one instance (later launches then reach `ao_abrir_de_novo` on
// its main thread, with their arguments and working folder); false when another instance runs, which has
// been handed this launch, and this process should end with status 0. Error: why, in Portuguese, when this
// process cannot tell whether another instance runs; the program then does not run (two copies would write
// over each other's files).
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vozelo::plataforma {

class InstanciaUnica {
 public:
  using AoAbrirDeNovo = std::function<void(const std::vector<std::string>& argumentos,
                                           const std::filesystem::path& pasta_de_trabalho)>;
  virtual ~InstanciaUnica() = default;
  virtual std::expected<bool, std::string> reivindicar(AoAbrirDeNovo ao_abrir_de_novo) = 0;
};

}  // namespace vozelo::plataforma
