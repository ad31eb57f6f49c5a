// The profile picture: "perfil.png" in the data folder, always a PNG written here, travelling to and from
// the page as a data URL. Nothing is uploaded. The commands run one at a time on the main thread; the
// functions themselves are safe on any thread but do not serialise two writers.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/declaracao_de_loja.hpp"

namespace vozelo::perfil {

inline constexpr std::size_t kMaiorFoto = 4'194'304;  // decoded bytes
inline constexpr std::string_view kArquivoDaFoto = "perfil.png";

// "data:image/png;base64,..." of the file; nothing when it is missing, unreadable or empty.
std::optional<std::string> ler_foto(const std::filesystem::path& pasta_de_dados);

// Whether "perfil.png" there is a picture: its bytes decode as the PNG the program writes (where the build
// has no PNG decoder, any non-empty file is taken as one).
bool foto_le(const std::filesystem::path& pasta);

// The store of the picture, judged by `foto_le`.
lib::DeclaracaoDeLoja declaracao_da_foto();

// Decodes the data URL (or bare Base64), checks size and content, writes it as PNG, copies it to the backup
// folder and returns the stored file as a data URL.
std::expected<std::string, std::string> salvar_foto(const std::filesystem::path& pasta_de_dados,
                                                    std::string_view recebido);

// Deletes the picture from the data folder and from the backup folder; a missing file is success.
std::expected<void, std::string> remover_foto(const std::filesystem::path& pasta_de_dados);

}  // namespace vozelo::perfil
