// The two file-system calls that standard C++ cannot make portably: pushing a written file to the disk and
// replacing one file by another in a single step. Any thread; both block on the disk.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace vozelo::plataforma {

// Flushes the stdio buffer and asks the system to put the file's bytes on the disk. False on failure.
bool sincronizar_arquivo(std::FILE* arquivo);

// Renames `origem` over `destino`, replacing it atomically where the system allows it. On failure, the
// system's description of the error.
bool substituir_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino,
                        std::string& erro);

}  // namespace vozelo::plataforma
