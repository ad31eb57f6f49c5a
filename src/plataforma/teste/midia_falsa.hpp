// Double of the media sessions: one player that is stopped, playing or paused; `pausar` and `retomar` act as
// the contract says (the resume only when it is paused) and are counted; a call can be made to fail.
// Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "plataforma/midia.hpp"

namespace vozelo::plataforma::teste {

class MidiaFalsa final : public SessoesDeMidia {
 public:
  enum class Estado { parado, tocando, pausado };

  std::expected<bool, std::string> pausar() override {
    std::lock_guard t(m_);
    ++pausas_;
    if (falha_) return std::unexpected(*falha_);
    if (estado_ != Estado::tocando) return false;
    estado_ = Estado::pausado;
    return true;
  }
  std::expected<void, std::string> retomar() override {
    std::lock_guard t(m_);
    ++retomadas_;
    if (falha_) return std::unexpected(*falha_);
    if (estado_ == Estado::pausado) estado_ = Estado::tocando;
    return {};
  }

  void por(Estado e) {
    std::lock_guard t(m_);
    estado_ = e;
  }
  Estado estado() const {
    std::lock_guard t(m_);
    return estado_;
  }
  void falhar(std::optional<std::string> texto) {
    std::lock_guard t(m_);
    falha_ = std::move(texto);
  }
  int pausas() const {
    std::lock_guard t(m_);
    return pausas_;
  }
  int retomadas() const {
    std::lock_guard t(m_);
    return retomadas_;
  }

 private:
  mutable std::mutex m_;
  Estado estado_ = Estado::parado;
  std::optional<std::string> falha_;
  int pausas_ = 0;
  int retomadas_ = 0;
};

}  // namespace vozelo::plataforma::teste
