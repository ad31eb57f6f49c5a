// Double of start with the session: an on/off flag, with scripted failures of every call. Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "plataforma/inicio_automatico.hpp"

namespace vozelo::plataforma::teste {

// Keeps the on/off state in a mutex-guarded flag that both switching calls change through one
// helper. A scripted failure is checked before the flag is touched, so a failed call leaves the
// state as it was, and it repeats until `falhar` receives an empty optional.
class InicioAutomaticoFalso final : public InicioAutomatico {
 public:
  std::expected<void, std::string> ligar() override { return trocar(true); }
  std::expected<void, std::string> desligar() override { return trocar(false); }
  std::expected<bool, std::string> ligado() override {
    std::lock_guard t(m_);
    if (falha_) return std::unexpected(*falha_);
    return ligado_;
  }

  void falhar(std::optional<std::string> texto) {
    std::lock_guard t(m_);
    falha_ = std::move(texto);
  }
  // Ignores the scripted failure, so a test can read the flag while `ligado` is failing.
  bool esta_ligado() const {
    std::lock_guard t(m_);
    return ligado_;
  }

 private:
  std::expected<void, std::string> trocar(bool v) {
    std::lock_guard t(m_);
    if (falha_) return std::unexpected(*falha_);
    ligado_ = v;
    return {};
  }

  mutable std::mutex m_;
  bool ligado_ = false;
  std::optional<std::string> falha_;
};

}  // namespace vozelo::plataforma::teste
