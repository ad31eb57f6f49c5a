// The system's native save dialog. Main thread only: the call blocks that thread in a nested loop until the
// user answers, so pages keep painting while it is open.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vozelo::plataforma {

struct FiltroDeArquivo {
  std::string nome;                   // shown to the user, e.g. "Imagem PNG"
  std::vector<std::string> padroes;   // glob patterns, e.g. "*.png"
};

class DialogoDeSalvar {
 public:
  virtual ~DialogoDeSalvar() = default;
  // The path the user chose (overwriting an existing file only after the dialog's own confirmation), or
  // nothing when the user cancelled or no dialog could be shown.
  virtual std::optional<std::filesystem::path> escolher_onde_salvar(std::string_view titulo,
                                                                    std::string_view nome_sugerido,
                                                                    const std::vector<FiltroDeArquivo>& filtros) = 0;
};

}  // namespace vozelo::plataforma
