// The file-system calls that standard C++ cannot make portably: opening a file by a path in the system's own
// encoding, pushing a written file to the disk and replacing one file by another in a single step. The core
// declares them; the disk port (`vozelo_disco`) defines them with the system's own calls
// (plataforma/disco_do_programa.cpp over plataforma/linux/disco.cpp or plataforma/windows/disco.cpp), and the
// tests' failing disk (plataforma/teste/disco_falho.cpp) in its place. Any thread; they block on the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vozelo::base {

// `std::fopen` with a stdio mode ("rb", "wb", "ab"), the path taken whole (wide on Windows); other processes
// may read the file while it is open, and no child process inherits it (close-on-exec). Null on failure.
std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo);

// Creates `caminho` and opens it for binary writing only when nothing of that name exists (one step, so a
// file that appears meanwhile is never opened). Null on failure; `ja_existe` is set when the name was taken,
// otherwise `erro` holds the system's code.
std::FILE* criar_arquivo_novo(const std::filesystem::path& caminho, bool& ja_existe, std::error_code& erro);

// Flushes the stdio buffer and asks the system to put the file's bytes on the disk. False on failure.
bool sincronizar_arquivo(std::FILE* arquivo);

// Renames `origem` over `destino`, replacing it atomically where the system allows it. On failure, the
// system's code.
bool substituir_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino,
                        std::error_code& erro);

// Renames `origem` (a file or a folder) to `destino` only when nothing of that name exists, in one step where
// the system allows it. False on failure; `ja_existe` is set when the name was taken, otherwise `erro` holds
// the system's code.
bool renomear_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino,
                             bool& ja_existe, std::error_code& erro);

// This process's id, as the system numbers processes.
std::uint64_t id_deste_processo();

}  // namespace vozelo::base
