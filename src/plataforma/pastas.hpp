// The per-user data folder: where every data file and the log live. On Linux $XDG_DATA_HOME (when set to an
// absolute path, else ~/.local/share) joined with the application identifier; the backup folder is its
// sibling (lib/resguardo). The folder is only named here, not created. Any thread; reads the environment.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vozelo::plataforma {

inline constexpr std::string_view kIdentificadorDoApp = "app.vozelo.desktop";

inline constexpr std::string_view kSemPastaDoUsuario = "não consegui descobrir a pasta do usuário";

// The data folder, or kSemPastaDoUsuario when neither the environment nor the user database names a home.
std::expected<std::filesystem::path, std::string> pasta_de_dados_do_usuario();

}  // namespace vozelo::plataforma
