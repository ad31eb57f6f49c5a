/*
 * Opens, creates, flushes and renames files through the Windows C runtime and Win32, using wide
 * paths throughout. Failures come back as a null pointer or false, with the reason in `erro` where
 * the function takes one. `erro` is written only on failure, so callers must test the result
 * first.
 */
#include "plataforma/disco_do_sistema.hpp"

#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <share.h>
#include <windows.h>

namespace vozelo::plataforma::sistema {

std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo) {
  // Widens byte by byte, which is enough for the ASCII mode strings of `fopen`.
  const std::wstring m(modo, modo + std::strlen(modo));
  return ::_wfsopen(caminho.c_str(), m.c_str(), _SH_DENYNO);
}

std::FILE* criar_arquivo_novo(const std::filesystem::path& caminho, bool& ja_existe, std::error_code& erro) {
  ja_existe = false;
  int fd = -1;
  // _O_EXCL makes the check and the creation one step, so two processes cannot both create the
  // file.
  if (const errno_t e = ::_wsopen_s(&fd, caminho.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO,
                                    _S_IREAD | _S_IWRITE);
      e != 0) {
    ja_existe = e == EEXIST;
    erro = std::error_code(e, std::generic_category());
    return nullptr;
  }
  std::FILE* f = ::_fdopen(fd, "wb");
  if (!f) {
    // `errno` is read before the clean-up calls, which may overwrite it; the new empty file is
    // removed so a retry does not find it.
    erro = std::error_code(errno, std::generic_category());
    ::_close(fd);
    ::_wremove(caminho.c_str());
  }
  return f;
}

std::uint64_t id_deste_processo() { return static_cast<std::uint64_t>(::GetCurrentProcessId()); }

bool sincronizar_arquivo(std::FILE* arquivo) {
  // Order matters: `fflush` hands the stream's buffer to the system, then `_commit` writes the
  // system's buffers to disk.
  if (std::fflush(arquivo) != 0) return false;
  return ::_commit(::_fileno(arquivo)) == 0;
}

bool substituir_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino,
                        std::error_code& erro) {
  if (::MoveFileExW(origem.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  erro = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
  return false;
}

bool renomear_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino,
                             bool& ja_existe, std::error_code& erro) {
  ja_existe = false;
  // Without the replace flag, an existing destination makes the move fail and stay untouched.
  if (::MoveFileExW(origem.c_str(), destino.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD e = ::GetLastError();
  ja_existe = e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS;
  erro = std::error_code(static_cast<int>(e), std::system_category());
  return false;
}

}  // namespace vozelo::plataforma::sistema
