// The backup folder ("Vozelo", beside the data folder) keeps a copy of the files that matter most. Every
// writer of one of them copies it there right after writing; at start the data folder is restored from the
// backup when it comes up without any of the nine, then the backup is refreshed. Errors of the copies are
// silent: a backup never makes the caller's own operation fail; what the start-up sets aside or puts back
// is logged. Copies are atomic (temporary file, then rename).
//
// A file that no longer reads at start (its store's own reader says so, record included) is never copied
// over its good backup: it is renamed aside as "NAME.danificado-UNIXSECONDS", and the backup's copy, when
// that one reads, is put back in its place; a missing file gets its good backup back the same way. So no
// loader starts from defaults while a good copy exists, and no save of defaults can overwrite that copy.
//
// `copiar_para_resguardo` runs on the caller's thread under the caller's own file lock; the start-up pair
// runs on the main thread before any loader or writer.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace vozelo::lib {

inline constexpr std::array<std::string_view, 9> arquivos_resguardados = {
    "config.json",  "dicionario.json", "estilos.json", "atalhos.json", "estatisticas.json",
    "historico.json", "notas.json",    "rascunho.md",  "perfil.png"};

// The parent of the data folder joined with "Vozelo"; empty when the data folder has no parent.
std::filesystem::path pasta_de_resguardo(const std::filesystem::path& pasta_de_dados);

void copiar_para_resguardo(const std::filesystem::path& pasta_de_dados, std::string_view nome);

// How a store tells whether its file reads: its own reader, applied to the file in `pasta` (the data folder
// or the backup folder). A file without an entry reads when its bytes can be read.
struct LeituraDeArquivo {
  std::string_view nome;
  std::function<bool(const std::filesystem::path& pasta)> le;
};

// For each file of `leituras` (the nine or another backed-up one): one that does not read is set aside and
// logged; one that is missing, or was just set aside, gets the backup's copy back when that copy reads, and
// that is logged. Then each of the nine that reads is copied to the backup. Returns the count copied.
int resguardar_tudo(const std::filesystem::path& pasta_de_dados, std::span<const LeituraDeArquivo> leituras);

// When none of the nine exists in the data folder, copies back those the backup holds. Returns the count.
int restaurar_resguardo(const std::filesystem::path& pasta_de_dados);

}  // namespace vozelo::lib
