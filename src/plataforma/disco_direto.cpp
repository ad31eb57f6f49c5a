// The disk port's calls that every disk hands to the system as they are, the program's and the tests' failing
// one alike; each of those defines only the calls it answers itself (plataforma/disco_do_programa.cpp,
// plataforma/teste/disco_falho.cpp).
#include "base/disco.hpp"
#include "plataforma/disco_do_sistema.hpp"

namespace vozelo::base {

std::FILE* criar_arquivo_novo(const std::filesystem::path& caminho, bool& ja_existe, std::error_code& erro) {
  return plataforma::sistema::criar_arquivo_novo(caminho, ja_existe, erro);
}

bool sincronizar_arquivo(std::FILE* arquivo) { return plataforma::sistema::sincronizar_arquivo(arquivo); }

bool substituir_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino,
                        std::error_code& erro) {
  return plataforma::sistema::substituir_arquivo(origem, destino, erro);
}

std::uint64_t id_deste_processo() { return plataforma::sistema::id_deste_processo(); }

}  // namespace vozelo::base
