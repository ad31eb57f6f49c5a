#include "base/disco.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vozelo::base {

std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo) {
  return std::fopen(caminho.c_str(), modo);
}

std::FILE* criar_arquivo_novo(const std::filesystem::path& caminho, bool& ja_existe, std::string& erro) {
  ja_existe = false;
  const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    ja_existe = errno == EEXIST;
    erro = std::strerror(errno);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    erro = std::strerror(errno);
    ::close(fd);
    ::unlink(caminho.c_str());
  }
  return f;
}

std::uint64_t id_deste_processo() { return static_cast<std::uint64_t>(::getpid()); }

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
