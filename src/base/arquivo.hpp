// Whole-file reads and writes of the data folder. A write goes to a temporary file in the same folder, is
// pushed to the disk and then renamed over the old file, so a reader (or a crash at any moment) sees either
// the old content or the new one, never a mixture. Files are private to the user (0600) unless a write says
// otherwise, folders 0700.
// Any thread; calls block on the disk. Callers that rewrite one file from several threads hold that file's
// own mutex around their read-modify-write.
//
// This is where a system error of the disk becomes a text for the user: a short Portuguese one of our own
// (`texto_do_disco`); the system's own wording goes only to the log, through the reporter the log installs
// (`relatar_falhas_do_disco_em`).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vozelo::base {

namespace fs = std::filesystem;

// The user's text for a system error of the disk: "não há espaço livre no disco", "o disco está protegido
// contra gravação", ...; a general one for a code without its own.
std::string texto_do_disco(std::error_code erro);

// Where the file layer reports the system's own text of a failure it answered with `texto_do_disco` (one
// line, "[disco] ..."). Set once at start by the log; until then nothing is reported. Returns the one before.
// Any thread.
using RelatoDoDisco = void (*)(std::string_view linha);
RelatoDoDisco relatar_falhas_do_disco_em(RelatoDoDisco relato);

// The user's text for `erro` met while doing `o_que` (a verb and a name, "gravar config.json"), reported with
// the system's own text.
std::string falha_do_disco(std::string_view o_que, std::error_code erro);

// Reads the whole file. Failure: `texto_do_disco` of the system's error.
std::expected<std::string, std::string> ler_arquivo(const fs::path& caminho);

// Whether the file opens for reading, without reading it (a cheap look at a large file): a folder in its
// place does not. Failure: `texto_do_disco` of the system's error.
std::expected<void, std::string> abrir_para_ler(const fs::path& caminho);

// Who may read a written file: the program's own files are the user's alone (0600); a file the user asked
// for in order to share it (a picture saved where the save dialog said) is made as programs make one (0644
// less the user's umask).
enum class Leitura { so_o_usuario, como_de_costume };

// Writes `conteudo` atomically over `caminho` (its folder must exist). The temporary file is
// ".NAME.PID.N.tmp", created only when no file of that name exists, so two processes writing the same file
// never share one. Failure: `texto_do_disco` of the system's error.
std::expected<void, std::string> escrever_atomico(const fs::path& caminho, std::string_view conteudo,
                                                  Leitura leitura = Leitura::so_o_usuario);

// Renames a file (or whatever stands in its place, a folder included) that cannot be used as it is to
// "NAME.danificado-UNIXSECONDS" beside it, or "NAME.danificado-UNIXSECONDS-N" when that name is taken, so no
// copy set aside ever replaces another. Returns the name given; failure: `texto_do_disco` of the error.
std::expected<std::string, std::string> por_de_lado(const fs::path& caminho, std::uint64_t agora_em_segundos);

// True for the name of a write's temporary file: ".NAME.PID.N.tmp", or ".NAME.N.tmp" as older versions named it.
bool e_temporario_de_escrita(std::string_view nome);

// Removes what interrupted writes left in `pasta`: regular files named as a write's temporary file, never a
// link, a folder or anything in a subfolder. For the start-up, before any writer of the folder runs. Returns
// the count removed; errors are skipped.
int remover_temporarios_esquecidos(const fs::path& pasta);

// Creates the folder and its missing parents, each private to the user (0700); a folder that exists already
// loses what group and others may do. Failure: the system's text.
std::expected<void, std::string> criar_pasta(const fs::path& pasta);

// True when the file's metadata can be read (the file "exists" for the backup and the loaders).
bool existe(const fs::path& caminho);

// The text of a file that may start with a UTF-8 byte-order mark, with the mark dropped.
std::string_view sem_bom(std::string_view conteudo);

}  // namespace vozelo::base
