#include "base/disco.hpp"

#include <cstring>
#include <string>
#include <system_error>

#include <io.h>
#include <share.h>
#include <windows.h>

namespace vozelo::base {

std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo) {
  const std::wstring m(modo, modo + std::strlen(modo));
  return ::_wfsopen(caminho.c_str(), m.c_str(), _SH_DENYNO);
}

bool sincronizar_arquivo(std::FILE* arquivo) {
  if (std::fflush(arquivo) != 0) return false;
  return ::_commit(::_fileno(arquivo)) == 0;
}

bool substituir_arquivo(const std::filesystem::path& origem, const std::filesystem::path& destino,
                        std::string& erro) {
  if (::MoveFileExW(origem.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  erro = std::system_category().message(static_cast<int>(::GetLastError()));
  return false;
}

}  // namespace vozelo::base
