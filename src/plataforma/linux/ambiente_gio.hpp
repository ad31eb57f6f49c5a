// The user's desktop on Linux: web addresses open with the handler GIO knows as the default for their scheme
// (the desktop's own "open with" choice), started as a process with the address as one argument and no
// shell; downloads go to "Downloads" in the user's home. Any thread.
#pragma once

#include "plataforma/ambiente.hpp"

namespace vozelo::plataforma::linux {

class AmbienteGio final : public AmbienteDoUsuario {
 public:
  std::expected<void, std::string> abrir_endereco(std::string_view endereco) override;
  std::expected<std::filesystem::path, std::string> pasta_de_downloads() override;
};

}  // namespace vozelo::plataforma::linux
