/*
 * Reads the /proc/self/exe link into a function-local static; a failed read is kept too, as an
 * empty path, and never retried.
 */
#include "plataforma/linux/caminho_do_programa.hpp"

#include <system_error>

namespace vozelo::plataforma::linux_ {

std::filesystem::path caminho_do_programa() {
  static const std::filesystem::path caminho = [] {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
  }();
  return caminho;
}

}  // namespace vozelo::plataforma::linux_
