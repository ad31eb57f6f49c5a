// The backup folder ("Vozelo", beside the data folder) keeps a copy of the files that matter most, each a
// declared store (`lib/declaracao_de_loja`). Every writer of one of them copies it there right after writing;
// at start the data folder is restored from the backup when it comes up without any of the files restored
// with the folder, then the backup is refreshed. Errors of the copies are silent: a backup never makes the
// caller's own operation fail; what the start-up sets aside or puts back is logged. Copies are atomic
// (temporary file, then rename).
//
// A file that no longer reads at start (its store's own reader says so, record included; or its bytes cannot
// be read: no right to read them, a folder in its place, the disk) is never copied over its good backup: it
// is renamed aside as "NAME.danificado-UNIXSECONDS" (a name no other copy set aside has), and the backup's
// copy, when that one reads, is put back in its place; a missing file gets its good backup back the same
// way. So no loader starts from defaults while a good copy exists, and no save of defaults can overwrite that
// copy. A file that could not be set aside, and a good backup that could not be put back, are held: nothing
// writes over them in this run (`gravacao_retida`). A backup that does not read is never written over by what
// the program starts with instead: one whose bytes cannot be read is held (and its file with it, when that
// did not come back, so no save of defaults is made that its copy would later carry over the backup); a
// damaged one whose file is gone is set aside in the backup folder before the first copy over it.
//
// `copiar_para_resguardo` runs on the caller's thread under the caller's own file lock; the start-up's
// judgment runs on the main thread before any loader or writer, and its refresh of the backup on a task
// afterwards, so the first paint waits for neither the copies nor the largest file's reading.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "lib/declaracao_de_loja.hpp"

namespace vozelo::lib {

// The parent of the data folder joined with "Vozelo"; empty when the data folder has no parent.
std::filesystem::path pasta_de_resguardo(const std::filesystem::path& pasta_de_dados);

// Copies the data folder's `nome` over its backup, unless that backup is held.
void copiar_para_resguardo(const std::filesystem::path& pasta_de_dados, std::string_view nome);

// True for a file (of the data or the backup folder) that nothing may write over in this run: the start-up
// could not set it aside, it is the good backup of a file it could not put back, or it is a backup whose bytes
// could not be read (and then its file too, when that did not come back).
bool gravacao_retida(const std::filesystem::path& caminho);

// For a held file, the Portuguese text a refused save gives: which file could not be read, and that it is
// kept as it is.
std::optional<std::string> motivo_da_retencao(const std::filesystem::path& caminho);

// The texts of the held files directly in `pasta` (the data folder), by name: what the panel shows at start,
// since until they read its pages show defaults and every save of them is refused.
std::vector<std::string> motivos_retidos_em(const std::filesystem::path& pasta);

// Sets aside a file of the data folder that does not read (`como`: what is wrong with it, for the log), before
// anything writes over it; returns the name it was given. One that cannot be set aside is held, with its
// backup, for the rest of the run, as the start-up holds one: the failure is the text every save of it is then
// refused with. Any thread; under the caller's own file lock.
std::expected<std::string, std::string> por_de_lado_ou_reter(const std::filesystem::path& pasta_de_dados,
                                                             std::string_view nome, std::string_view como,
                                                             std::uint64_t agora_em_segundos);

// The start-up's pass, first half (main thread, before the loaders): each store of `lojas` judged at start
// whose file does not read is set aside and logged; one that is missing, or was just set aside, gets the
// backup's copy back when that copy reads, and that is logged. One judged at its first use (a large file the
// first paint does not need) is left to it (`julgar_se_adiado`). Returns what the second half refreshes: the
// files that read in place (without a judge: known to read), the deferred ones (with theirs) and those
// declared without a judge.
std::vector<DeclaracaoDeLoja> julgar_na_partida(const std::filesystem::path& pasta_de_dados,
                                                std::span<const DeclaracaoDeLoja> lojas);

// The second half, on any thread: each of `lojas` restored with the folder is copied to the backup when its
// bytes differ from the backup's and it reads (its judge, when it has one, is asked only then). One copy at a
// time with `copiar_para_resguardo`. Returns the count the backup holds as they are.
int atualizar_resguardo(const std::filesystem::path& pasta_de_dados, std::span<const DeclaracaoDeLoja> lojas);

// For the store of a deferred file whose file did not read at its use: judges it now, once (set aside, the good
// backup put back, logged), and answers true when the backup's copy came back, so the store reads again.
// False for a file not deferred or judged already. Any thread.
bool julgar_se_adiado(const std::filesystem::path& pasta_de_dados, std::string_view nome);

// Both halves at once over `lojas`, every judge asked now (the deferred ones too).
int resguardar_tudo(const std::filesystem::path& pasta_de_dados, std::span<const DeclaracaoDeLoja> lojas);

// When none of `lojas` restored with the folder exists in the data folder, copies back those the backup holds.
// Returns the count.
int restaurar_resguardo(const std::filesystem::path& pasta_de_dados, std::span<const DeclaracaoDeLoja> lojas);

}  // namespace vozelo::lib
