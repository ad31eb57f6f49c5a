// The native save dialog on GTK 3 (GtkFileChooserNative: the desktop portal where there is one, GTK's own
// dialog otherwise), opening in the user's Pictures folder (their home folder when there is none). Main
// thread only.
#pragma once

#include "plataforma/dialogos.hpp"

namespace vozelo::plataforma {

class DialogoGtk final : public DialogoDeSalvar {
 public:
  std::optional<std::filesystem::path> escolher_onde_salvar(std::string_view titulo, std::string_view nome_sugerido,
                                                            const std::vector<FiltroDeArquivo>& filtros) override;
};

}  // namespace vozelo::plataforma
