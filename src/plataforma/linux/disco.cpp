#include "base/disco.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vozelo::base {

std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo) {
  return std::fopen(caminho.c_str(), modo);
}

bool sincronizar_arquivo(std::FILE* arquivo) {
  if (std::fflush(arquivo) != 0) return false;
  return ::fsync(::fileno(arquivo)) == 0;
}

bool substituir_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino,
                        std::string& erro) {
  if (::rename(origem.c_str(), destino.c_str()) == 0) return true;
  erro = std::strerror(errno);
  return false;
}

}  // namespace vozelo::base
