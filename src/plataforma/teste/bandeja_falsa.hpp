// Double of the tray: keeps what `criar` was given so a test can read the menu and call its handlers
// (`ao_mudar_hospedeiro` included, for a host that comes or goes).
#pragma once

#include <optional>

#include "plataforma/bandeja.hpp"

namespace vozelo::plataforma::teste {

class BandejaFalsa final : public Bandeja {
 public:
  std::expected<bool, std::string> criar(AtributosDaBandeja a) override {
    if (erro) return std::unexpected(*erro);
    atributos = std::move(a);
    return com_hospedeiro;
  }

  bool com_hospedeiro = true;
  std::optional<std::string> erro;
  std::optional<AtributosDaBandeja> atributos;
};

}  // namespace vozelo::plataforma::teste
