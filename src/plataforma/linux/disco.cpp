#include "plataforma/disco_do_sistema.hpp"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace vozelo::plataforma::sistema {

std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo) {
  // "e": close-on-exec, so that no child (the clipboard keeper, a restart's new image) keeps one of our files
  // open, the log among them, holding the data folder's file system busy.
  const std::string com_fechar_no_exec = std::string(modo) + "e";
  return std::fopen(caminho.c_str(), com_fechar_no_exec.c_str());
}

namespace {
std::error_code do_errno() { return std::error_code(errno, std::generic_category()); }
}  // namespace

std::FILE* criar_arquivo_novo(const std::filesystem::path& caminho, bool& ja_existe, std::error_code& erro) {
  ja_existe = false;
  const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    ja_existe = errno == EEXIST;
    erro = do_errno();
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    erro = do_errno();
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
                        std::error_code& erro) {
  if (::rename(origem.c_str(), destino.c_str()) == 0) return true;
  erro = do_errno();
  return false;
}

bool renomear_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino,
                             bool& ja_existe, std::error_code& erro) {
  ja_existe = false;
  if (::renameat2(AT_FDCWD, origem.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without the one-step form: look first. Only this program renames in its folders.
    struct stat st;
    if (::lstat(destino.c_str(), &st) == 0) {
      ja_existe = true;
      return false;
    }
    if (::rename(origem.c_str(), destino.c_str()) == 0) return true;
  }
  ja_existe = errno == EEXIST;
  erro = do_errno();
  return false;
}

}  // namespace vozelo::plataforma::sistema
