// Whole-file reads and writes of the data folder. A write goes to a temporary file in the same folder, is
// pushed to the disk and then renamed over the old file, so a reader (or a crash at any moment) sees either
// the old content or the new one, never a mixture. Files are private to the user (0600) unless a write says
// otherwise, folders 0700.
// Any thread; calls block on the disk. Callers that rewrite one file from several threads hold that file's
// own mutex around their read-modify-write.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vozelo::base {

namespace fs = std::filesystem;

// Reads the whole file. Failure: the system's description of the error.
std::expected<std::string, std::string> ler_arquivo(const fs::path& caminho);

// Who may read a written file: the program's own files are the user's alone (0600); a file the user asked
// for in order to share it (a picture saved where the save dialog said) is made as programs make one (0644
// less the user's umask).
enum class Leitura { so_o_usuario, como_de_costume };

// Writes `conteudo` atomically over `caminho` (its folder must exist). The temporary file is
// ".NAME.PID.N.tmp", created only when no file of that name exists, so two processes writing the same file
// never share one. Failure: the system's text.
std::expected<void, std::string> escrever_atomico(const fs::path& caminho, std::string_view conteudo,
                                                  Leitura leitura = Leitura::so_o_usuario);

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
