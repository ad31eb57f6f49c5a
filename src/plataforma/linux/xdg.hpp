// The user's home and XDG base folders, read from the environment the way the XDG base directory rules say:
// a variable that is unset, empty or not an absolute path is ignored and the default under the home is used.
// Any thread; reads the environment and, without $HOME, the user database.
#pragma once

#include <filesystem>
#include <optional>

namespace vozelo::plataforma::xdg {

std::optional<std::filesystem::path> pasta_pessoal();

// $variavel when absolute, else home / padrao (".local/share", ".config"); nothing without a home.
std::optional<std::filesystem::path> pasta_base(const char* variavel, const char* padrao);

}  // namespace vozelo::plataforma::xdg
