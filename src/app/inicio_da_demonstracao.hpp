// Start with the session in the demonstration build (scripts/rodar's, VOZELO_DEMONSTRACAO; built on Linux only,
// so its text names Linux as the switch does): that program only works beside the stand-in backend the script
// starts with it, so an entry that opened it alone at the next login would open a program with no server.
// Turning it on is refused with a text that says it is for the real build; turning it off and asking go to
// the system's entry as usual, so an entry left from before can still be removed. Any thread, as the wrapped
// one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "plataforma/inicio_automatico.hpp"

namespace vozelo::app {

inline constexpr std::string_view kInicioSoNaBuildDeVerdade =
    "Na demonstração isso fica desligado: este Vozelo só funciona junto com o servidor local do scripts/rodar. "
    "Abrir junto com o Linux é coisa da build de verdade.";

class InicioSoNaBuildDeVerdade final : public plataforma::InicioAutomatico {
 public:
  explicit InicioSoNaBuildDeVerdade(std::shared_ptr<plataforma::InicioAutomatico> do_sistema)
      : do_sistema_(std::move(do_sistema)) {}

  std::expected<void, std::string> ligar() override {
    return std::unexpected(std::string(kInicioSoNaBuildDeVerdade));
  }
  std::expected<void, std::string> desligar() override { return do_sistema_->desligar(); }
  std::expected<bool, std::string> ligado() override { return do_sistema_->ligado(); }

 private:
  std::shared_ptr<plataforma::InicioAutomatico> do_sistema_;
};

}  // namespace vozelo::app
