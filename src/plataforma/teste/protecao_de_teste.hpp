// A session protection for core tests: each instance has its own key (so one instance cannot open what
// another sealed, as another user could not), the sealed bytes never contain the clear text, and either
// direction can be told to fail (an opening told to fail fails as a key store that is not up: it may work
// later). Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "plataforma/protecao.hpp"

namespace vozelo::plataforma::teste {

class ProtecaoDeTeste final : public ProtecaoDeSessao {
 public:
  explicit ProtecaoDeTeste(std::uint8_t chave = 0x5A) : chave_(chave) {}

  std::atomic<bool> falhar_ao_proteger{false};
  std::atomic<bool> falhar_ao_desproteger{false};

  std::expected<std::string, std::string> proteger(std::string_view claro) override {
    if (falhar_ao_proteger) return std::unexpected(std::string("cofre indisponível"));
    std::string s = "SELO";
    s += static_cast<char>(chave_);
    for (const char c : claro) s += static_cast<char>(c ^ chave_ ^ 0xA5);
    return s;
  }
  std::expected<std::string, FalhaAoAbrir> desproteger(std::string_view selado) override {
    if (falhar_ao_desproteger) return std::unexpected(FalhaAoAbrir{"cofre indisponível", true});
    if (selado.size() < 5 || selado.substr(0, 4) != "SELO" || static_cast<std::uint8_t>(selado[4]) != chave_)
      return std::unexpected(FalhaAoAbrir{"selo de outra chave", false});
    std::string s;
    for (const char c : selado.substr(5)) s += static_cast<char>(c ^ chave_ ^ 0xA5);
    return s;
  }

 private:
  std::uint8_t chave_;
};

}  // namespace vozelo::plataforma::teste
