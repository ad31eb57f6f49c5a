/*
 * Returns the environment's value only in builds that define VOZELO_ENDERECOS_DO_AMBIENTE and when
 * it is not empty, otherwise the built-in one.
 */
#include "lib/valor_da_construcao.hpp"

#include <cstdlib>

namespace vozelo::lib {

std::string valor_da_construcao(const char* variavel, const char* construido) {
#ifdef VOZELO_ENDERECOS_DO_AMBIENTE
  if (const char* v = std::getenv(variavel); v && *v) return v;
#else
  (void)variavel;
#endif
  return construido;
}

}  // namespace vozelo::lib
