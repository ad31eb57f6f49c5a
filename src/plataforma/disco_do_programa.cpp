// The disk the program runs with: the calls the tests' failing disk answers in its place are the system's own
// here (the others, common to both, are in plataforma/disco_direto.cpp).
#include "base/disco.hpp"
#include "plataforma/disco_do_sistema.hpp"

namespace vozelo::base {

std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo) {
  return plataforma::sistema::abrir_arquivo(caminho, modo);
}

bool renomear_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino,
                             bool& ja_existe, std::error_code& erro) {
  return plataforma::sistema::renomear_sem_substituir(origem, destino, ja_existe, erro);
}

}  // namespace vozelo::base
