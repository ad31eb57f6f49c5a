// The backup folder ("Vozelo", beside the data folder) keeps a copy of the files that matter most. Every
// writer of one of them copies it there right after writing; at start the data folder is restored from the
// backup when it comes up without any of the nine, then the backup is refreshed. Errors are silent: a
// backup never makes the caller's own operation fail. Copies are atomic (temporary file, then rename).
//
// A JSON file that no longer reads at start is not copied over its good backup: it is renamed aside as
// "NAME.danificado-UNIXSECONDS" so that its loader starts clean and nothing is lost.
//
// `copiar_para_resguardo` runs on the caller's thread under the caller's own file lock; the start-up pair
// runs on the main thread before any loader or writer.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

namespace vozelo::lib {

inline constexpr std::array<std::string_view, 9> arquivos_resguardados = {
    "config.json",  "dicionario.json", "estilos.json", "atalhos.json", "estatisticas.json",
    "historico.json", "notas.json",    "rascunho.md",  "perfil.png"};

// The parent of the data folder joined with "Vozelo"; empty when the data folder has no parent.
std::filesystem::path pasta_de_resguardo(const std::filesystem::path& pasta_de_dados);

void copiar_para_resguardo(const std::filesystem::path& pasta_de_dados, std::string_view nome);

// Copies each of the nine that exists; a damaged JSON file is set aside instead. Returns the count copied.
int resguardar_tudo(const std::filesystem::path& pasta_de_dados);

// When none of the nine exists in the data folder, copies back those the backup holds. Returns the count.
int restaurar_resguardo(const std::filesystem::path& pasta_de_dados);

}  // namespace vozelo::lib
