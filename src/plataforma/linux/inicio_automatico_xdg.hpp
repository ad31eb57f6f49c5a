// Start with the session through an XDG autostart entry: "vozelo.desktop" in the autostart folder, naming the
// program to run in its Exec line (quoted and escaped as desktop entries require, so any path starts exactly
// that file). Any thread; blocks on the disk.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "plataforma/inicio_automatico.hpp"

namespace vozelo::plataforma {

class InicioAutomaticoXdg final : public InicioAutomatico {
 public:
  // `pasta`: the autostart folder (created when missing); `programa`: the absolute path of the program.
  InicioAutomaticoXdg(std::filesystem::path pasta, std::filesystem::path programa);
  // Every call fails with `erro` (the folders could not be found).
  explicit InicioAutomaticoXdg(std::string erro);

  std::expected<void, std::string> ligar() override;
  std::expected<void, std::string> desligar() override;
  std::expected<bool, std::string> ligado() override;

  const std::filesystem::path& arquivo() const { return arquivo_; }

 private:
  std::filesystem::path pasta_, arquivo_, programa_;
  std::string erro_;
};

// The entry of this program: $XDG_CONFIG_HOME (else ~/.config) + "/autostart", and the running executable.
std::unique_ptr<InicioAutomatico> criar_inicio_automatico();

// The Exec value that runs `programa` with no arguments; fails for a path with control characters, which
// an entry cannot carry.
std::expected<std::string, std::string> linha_exec(const std::filesystem::path& programa);

}  // namespace vozelo::plataforma
