/*
 * Resolves the per-user data folder as the XDG data base plus the app's identifier, or returns a
 * fixed error.
 */
#include "plataforma/pastas.hpp"

#include "plataforma/linux/xdg.hpp"

namespace vozelo::plataforma {

std::expected<std::filesystem::path, std::string> pasta_de_dados_do_usuario() {
  const auto base = xdg::pasta_base("XDG_DATA_HOME", ".local/share");
  if (!base) return std::unexpected(std::string(kSemPastaDoUsuario));
  return *base / kIdentificadorDoApp;
}

}  // namespace vozelo::plataforma
