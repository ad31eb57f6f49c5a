// The system's own file calls behind the disk port (base/disco.hpp), one definition per system
// (plataforma/linux/disco.cpp, plataforma/windows/disco.cpp). The program's disk hands them to the core as they
// are (plataforma/disco_do_programa.cpp); the failing disk of the tests answers in their place for the files it
// is told to fail, and calls them for every other (plataforma/teste/disco_falho.cpp). Same contracts as the
// port's functions. Any thread; they block on the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vozelo::plataforma::sistema {

std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo);
std::FILE* criar_arquivo_novo(const std::filesystem::path& caminho, bool& ja_existe, std::error_code& erro);
bool sincronizar_arquivo(std::FILE* arquivo);
bool substituir_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino,
                        std::error_code& erro);
bool renomear_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino,
                             bool& ja_existe, std::error_code& erro);
std::uint64_t id_deste_processo();

}  // namespace vozelo::plataforma::sistema
