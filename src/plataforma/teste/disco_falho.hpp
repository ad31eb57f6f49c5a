// A double of the disk's failures: a file named here answers a read with the system error given (EACCES, as
// for a file the user may not read, whoever runs the tests, the superuser included; EIO, as for a damaged
// disk) until it is set aside (`base::por_de_lado`), after which its name reads from the disk again; a file
// may also be made to refuse being set aside. Every other call goes to the disk. Installed for its lifetime,
// one at a time. Any thread.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "base/arquivo.hpp"

namespace vozelo::plataforma::teste {

class DiscoFalho final : public base::FalhasDoDisco {
 public:
  DiscoFalho() { base::instalar_falhas_do_disco(this); }
  ~DiscoFalho() override { base::instalar_falhas_do_disco(nullptr); }
  DiscoFalho(const DiscoFalho&) = delete;
  DiscoFalho& operator=(const DiscoFalho&) = delete;

  void falhar_ao_ler(const std::filesystem::path& caminho, std::errc erro) {
    std::lock_guard t(trava_);
    leituras_[caminho.lexically_normal()] = std::make_error_code(erro);
  }
  void falhar_ao_renomear(const std::filesystem::path& caminho, std::errc erro) {
    std::lock_guard t(trava_);
    renomeacoes_[caminho.lexically_normal()] = std::make_error_code(erro);
  }

  std::optional<std::error_code> ao_ler(const std::filesystem::path& caminho) const override {
    std::lock_guard t(trava_);
    return achar(leituras_, caminho);
  }
  std::optional<std::error_code> ao_renomear(const std::filesystem::path& caminho) override {
    std::lock_guard t(trava_);
    if (auto falha = achar(renomeacoes_, caminho)) return falha;
    leituras_.erase(caminho.lexically_normal());  // the failing file leaves the name
    return std::nullopt;
  }

 private:
  using Falhas = std::map<std::filesystem::path, std::error_code>;
  static std::optional<std::error_code> achar(const Falhas& falhas, const std::filesystem::path& caminho) {
    const auto achado = falhas.find(caminho.lexically_normal());
    if (achado == falhas.end()) return std::nullopt;
    return achado->second;
  }

  mutable std::mutex trava_;
  Falhas leituras_;
  Falhas renomeacoes_;
};

}  // namespace vozelo::plataforma::teste
