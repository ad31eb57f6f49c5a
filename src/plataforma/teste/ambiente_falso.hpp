// Double of the user's desktop: records every address it is asked to open (or fails with a scripted text)
// and names a downloads folder of the test's choosing (none: the folder cannot be found). Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/ambiente.hpp"

namespace vozelo::plataforma::teste {

class AmbienteFalso final : public AmbienteDoUsuario {
 public:
  explicit AmbienteFalso(std::optional<std::filesystem::path> downloads = std::nullopt)
      : downloads_(std::move(downloads)) {}

  std::expected<void, std::string> abrir_endereco(std::string_view endereco) override {
    std::lock_guard t(m_);
    if (falha_) return std::unexpected(*falha_);
    abertos_.emplace_back(endereco);
    return {};
  }
  std::expected<std::filesystem::path, std::string> pasta_de_downloads() override {
    std::lock_guard t(m_);
    if (!downloads_) return std::unexpected(std::string(kSemPastaDeDownloads));
    return *downloads_;
  }

  void falhar(std::optional<std::string> texto) {
    std::lock_guard t(m_);
    falha_ = std::move(texto);
  }
  std::vector<std::string> abertos() const {
    std::lock_guard t(m_);
    return abertos_;
  }

 private:
  mutable std::mutex m_;
  std::optional<std::filesystem::path> downloads_;
  std::optional<std::string> falha_;
  std::vector<std::string> abertos_;
};

}  // namespace vozelo::plataforma::teste
