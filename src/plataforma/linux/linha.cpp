/*
 * Names the calling thread, cutting longer names to the 15 bytes that Linux accepts.
 */
#include "base/linha.hpp"

#include <pthread.h>

#include <cstring>

namespace vozelo::base {

void nomear_esta_linha(const char* nome) noexcept {
  char curto[16] = {};
  std::strncpy(curto, nome, sizeof curto - 1);
  (void)pthread_setname_np(pthread_self(), curto);
}

}  // namespace vozelo::base
