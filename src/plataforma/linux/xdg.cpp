/*
 * Tries the named variable, then the home, which is $HOME or else the user database's entry for
 * the real user id; each candidate must pass the same absolute-path filter.
 */
#include "plataforma/linux/xdg.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vozelo::plataforma::xdg {

namespace {

std::optional<std::filesystem::path> absoluta(const char* valor) {
  if (!valor || valor[0] != '/') return std::nullopt;
  return std::filesystem::path(valor);
}

}  // namespace

std::optional<std::filesystem::path> pasta_pessoal() {
  if (auto home = absoluta(std::getenv("HOME"))) return home;
  long tamanho = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system sets no limit; 16384 bytes then stand in.
  std::vector<char> buffer(tamanho > 0 ? static_cast<std::size_t>(tamanho) : 16384);
  passwd entrada{};
  passwd* achou = nullptr;
  if (getpwuid_r(getuid(), &entrada, buffer.data(), buffer.size(), &achou) != 0 || !achou) return std::nullopt;
  // pw_dir points into `buffer`, so the path is built before that is freed.
  return absoluta(achou->pw_dir);
}

std::optional<std::filesystem::path> pasta_base(const char* variavel, const char* padrao) {
  if (auto pasta = absoluta(std::getenv(variavel))) return pasta;
  if (auto home = pasta_pessoal()) return *home / padrao;
  return std::nullopt;
}

}  // namespace vozelo::plataforma::xdg
