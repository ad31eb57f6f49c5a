// The disk the program runs with: the port's calls are the system's own.
#include "base/disco.hpp"
#include "plataforma/disco_do_sistema.hpp"

namespace vozelo::base {

std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo) {
  return plataforma::sistema::abrir_arquivo(caminho, modo);
}

std::FILE* criar_arquivo_novo(const std::filesystem::path& caminho, bool& ja_existe, std::error_code& erro) {
  return plataforma::sistema::criar_arquivo_novo(caminho, ja_existe, erro);
}

bool sincronizar_arquivo(std::FILE* arquivo) { return plataforma::sistema::sincronizar_arquivo(arquivo); }

bool substituir_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino,
                        std::error_code& erro) {
  return plataforma::sistema::substituir_arquivo(origem, destino, erro);
}

bool renomear_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino,
                             bool& ja_existe, std::error_code& erro) {
  return plataforma::sistema::renomear_sem_substituir(origem, destino, ja_existe, erro);
}

std::uint64_t id_deste_processo() { return plataforma::sistema::id_deste_processo(); }

}  // namespace vozelo::base
