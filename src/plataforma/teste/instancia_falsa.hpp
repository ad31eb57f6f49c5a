// Double of the single-instance facility: the test says whether this process is the first (or why it cannot
// tell), and can play a later launch with `abrir_de_novo`.
#pragma once

#include "plataforma/instancia.hpp"

namespace vozelo::plataforma::teste {

class InstanciaFalsa final : public InstanciaUnica {
 public:
  std::expected<bool, std::string> reivindicar(AoAbrirDeNovo f) override {
    ao_abrir_de_novo = std::move(f);
    if (!recusa.empty()) return std::unexpected(recusa);
    return primeira;
  }
  void abrir_de_novo(const std::vector<std::string>& args = {}, const std::filesystem::path& pasta = {}) {
    if (ao_abrir_de_novo) ao_abrir_de_novo(args, pasta);
  }

  bool primeira = true;
  std::string recusa;  // not empty: the instance cannot be told apart, for this reason
  AoAbrirDeNovo ao_abrir_de_novo;
};

}  // namespace vozelo::plataforma::teste
