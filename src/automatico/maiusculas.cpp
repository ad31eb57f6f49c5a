/*
 * Appends the upper-case form of a code point to a string, found by binary search in a table
 * sorted by code point.
 */
#include "automatico/maiusculas.hpp"

#include <algorithm>
#include <span>

#include "base/utf8.hpp"

namespace vozelo::automatico {
namespace {

struct Maiuscula {
  char32_t ponto;
  char32_t mapa[3];
};

#include "automatico/maiusculas_tabela.inc"

}  // namespace

void anexar_maiuscula(std::string& destino, char32_t ponto) {
  const std::span<const Maiuscula> tabela(MAIUSCULA);
  const auto achado = std::lower_bound(tabela.begin(), tabela.end(), ponto,
                                       [](const Maiuscula& m, char32_t p) { return m.ponto < p; });
  if (achado == tabela.end() || achado->ponto != ponto) {
    base::anexar_ponto(destino, ponto);
    return;
  }
  // One character can become up to three; unused slots hold zero and are skipped.
  for (char32_t p : achado->mapa)
    if (p != 0) base::anexar_ponto(destino, p);
}

}  // namespace vozelo::automatico
