// The updater's system half in memory, for core tests (no libsodium, so it also runs in the Windows build):
// a stand-in "signature" (`assinar`: the key followed by the stand-in hash of the message) and a stand-in
// hash, both deterministic; an installation the test describes; installs recorded instead of made, failing
// with the text the test sets. Thread-safe.
#pragma once

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/atualizador.hpp"

namespace vozelo::plataforma::teste {

class SistemaDeAtualizacaoDeTeste final : public SistemaDeAtualizacao {
 public:
  static std::array<std::uint8_t, 32> resumo(std::string_view dados) {
    std::array<std::uint8_t, 32> r{};
    for (std::size_t bloco = 0; bloco < 4; ++bloco) {
      std::uint64_t h = 1469598103934665603ull ^ (bloco * 0x9e3779b97f4a7c15ull);
      for (unsigned char c : dados) h = (h ^ c) * 1099511628211ull;
      for (std::size_t i = 0; i < 8; ++i) r[bloco * 8 + i] = static_cast<std::uint8_t>(h >> (8 * i));
    }
    return r;
  }
  static std::vector<std::uint8_t> assinar(std::string_view mensagem, std::span<const std::uint8_t> chave) {
    std::vector<std::uint8_t> a(chave.begin(), chave.end());
    const auto h = resumo(mensagem);
    a.insert(a.end(), h.begin(), h.end());
    return a;
  }

  bool assinatura_confere(std::string_view mensagem, std::span<const std::uint8_t> assinatura,
                          std::span<const std::uint8_t> chave) override {
    const auto esperada = assinar(mensagem, chave);
    return chave.size() == 32 && assinatura.size() == 64 &&
           std::equal(esperada.begin(), esperada.end(), assinatura.begin());
  }
  std::array<std::uint8_t, 32> sha256(std::string_view dados) override { return resumo(dados); }

  std::expected<InstalacaoDoPrograma, std::string> instalacao() override {
    std::lock_guard t(trava_);
    return instalacao_;
  }
  std::expected<void, std::string> instalar(std::string_view pacote, const InstalacaoDoPrograma&) override {
    std::lock_guard t(trava_);
    if (falha_) return std::unexpected(*falha_);
    instalados_.emplace_back(pacote);
    return {};
  }

  // Test controls.
  void definir_instalacao(InstalacaoDoPrograma i) {
    std::lock_guard t(trava_);
    instalacao_ = std::move(i);
  }
  void falhar_com(std::optional<std::string> texto) {
    std::lock_guard t(trava_);
    falha_ = std::move(texto);
  }
  std::vector<std::string> instalados() const {
    std::lock_guard t(trava_);
    return instalados_;
  }

 private:
  mutable std::mutex trava_;
  InstalacaoDoPrograma instalacao_{"/home/u/.local/opt/vozelo", "/home/u/.local/opt/vozelo/bin/vozelo", true, true};
  std::optional<std::string> falha_;
  std::vector<std::string> instalados_;
};

}  // namespace vozelo::plataforma::teste
