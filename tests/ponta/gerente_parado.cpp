// vozelo-gerente-de-teste: the stand-in clipboard manager (tests/apoio/gerente_da_area.hpp) in a process of
// its own, so that a test can stop it (SIGSTOP) as a manager that owns the hand-over and never answers.
// Prints "pronto" once it owns CLIPBOARD_MANAGER; ends on SIGTERM.
#include <unistd.h>

#include <cstdio>

#include "apoio/gerente_da_area.hpp"

int main() {
  vozelo::teste::GerenteDaArea gerente;
  if (!gerente.pronto()) return 1;
  std::puts("pronto");
  std::fflush(stdout);
  for (;;) pause();
}
