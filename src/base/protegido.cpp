// The debug-build check of the lock ranks (see base/protegido.hpp).
#include "base/protegido.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace vozelo::base {

#ifndef NDEBUG
namespace ordem_de_travas {
namespace {
// The ranked locks this thread holds, in the order taken. Deeper nesting than the ranks allow is itself an
// error of order, so the fixed size is never exceeded by correct code.
struct Tomadas {
  std::array<int, 16> ordens{};
  std::size_t quantas = 0;
};
thread_local Tomadas tomadas;

[[noreturn]] void fora_de_ordem(int tomada, int pedida) {
  std::fprintf(stderr, "[travas] fora de ordem: pedi a trava de ordem %d segurando a de ordem %d\n", pedida, tomada);
  std::fflush(stderr);
  std::abort();
}
}  // namespace

void entrar(int ordem) {
  if (ordem == ordem::nenhuma) return;
  for (std::size_t i = 0; i < tomadas.quantas; ++i)
    if (tomadas.ordens[i] >= ordem) fora_de_ordem(tomadas.ordens[i], ordem);
  if (tomadas.quantas == tomadas.ordens.size()) fora_de_ordem(tomadas.ordens.back(), ordem);
  tomadas.ordens[tomadas.quantas++] = ordem;
}

void sair(int ordem) {
  // Guards are scoped and end in reverse order, so the rank released is the last one taken; a lock released
  // out of that order (a `std::unique_lock` unlocked by hand) still leaves with its own rank.
  if (ordem == ordem::nenhuma) return;
  for (std::size_t i = tomadas.quantas; i > 0; --i) {
    if (tomadas.ordens[i - 1] != ordem) continue;
    for (std::size_t j = i; j < tomadas.quantas; ++j) tomadas.ordens[j - 1] = tomadas.ordens[j];
    --tomadas.quantas;
    return;
  }
}
}  // namespace ordem_de_travas
#endif

}  // namespace vozelo::base
