/*
 * Classifies and lower-cases code points by binary search in sorted tables. Trimming walks inwards
 * from both ends, decoding forwards with `proximo_ponto` and backwards with `ponto_anterior`.
 * Lower-casing decodes forwards, picks a route for each code point and encodes the result again.
 * The capital sigma is the one letter whose result depends on the text around it, so it alone
 * makes the code scan its neighbours.
 */
#include "base/unicode.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>

#include "base/utf8.hpp"

namespace vozelo::base {
namespace {

struct Faixa {
  char32_t primeiro, ultimo;
};

// Every `passo`-th code point from `primeiro` to `ultimo` lower-cases to itself plus `delta`.
struct CorridaMinuscula {
  char32_t primeiro, ultimo;
  std::int32_t delta;
  std::uint8_t passo;
};

// Lower-case forms longer than one code point; unused slots are 0.
struct MinusculaEspecial {
  char32_t ponto;
  char32_t mapa[3];
};

#include "base/unicode_tabelas.inc"

constexpr char32_t SIGMA_MAIUSCULO = U'\u03A3';
constexpr char32_t SIGMA_FINAL = U'\u03C2';
constexpr char32_t SIGMA = U'\u03C3';

// The last range that starts at or before `ponto` is the only one that can hold it, which needs
// ranges sorted by `primeiro` and not overlapping. A point below the first range leaves `depois`
// at the beginning and is refused before `prev` would step out of the table.
bool na_tabela(std::span<const Faixa> tabela, char32_t ponto) {
  const auto depois = std::upper_bound(tabela.begin(), tabela.end(), ponto,
                                       [](char32_t p, const Faixa& f) { return p < f.primeiro; });
  return depois != tabela.begin() && ponto <= std::prev(depois)->ultimo;
}

char32_t minuscula_simples(char32_t ponto) {
  const std::span<const CorridaMinuscula> tabela(MINUSCULA);
  const auto depois = std::upper_bound(tabela.begin(), tabela.end(), ponto,
                                       [](char32_t p, const CorridaMinuscula& c) { return p < c.primeiro; });
  if (depois == tabela.begin()) return ponto;
  const CorridaMinuscula& c = *std::prev(depois);
  // A point inside the run but off its step maps to itself: in a run from 0x100 with `passo` 2,
  // 0x102 is mapped and 0x101 comes back unchanged.
  if (ponto > c.ultimo || (ponto - c.primeiro) % c.passo != 0) return ponto;
  // Added as signed numbers because `delta` may be negative.
  return static_cast<char32_t>(static_cast<std::int32_t>(ponto) + c.delta);
}

const MinusculaEspecial* minuscula_especial(char32_t ponto) {
  const std::span<const MinusculaEspecial> tabela(MINUSCULA_ESPECIAL);
  const auto achado = std::lower_bound(tabela.begin(), tabela.end(), ponto,
                                       [](const MinusculaEspecial& m, char32_t p) { return m.ponto < p; });
  return achado != tabela.end() && achado->ponto == ponto ? &*achado : nullptr;
}

// The code point that ends at `fim` and where it starts. Bytes that do not close a well-formed sequence
// there read as one U+FFFD of one byte, which is all the callers need: it is neither space nor cased.
std::pair<char32_t, std::size_t> ponto_anterior(std::string_view texto, std::size_t fim) {
  // `fim` must be above zero, or this would wrap around.
  std::size_t inicio = fim - 1;
  // Steps back over at most three continuation bytes, since a sequence has at most four bytes. For
  // C3 A9 with `fim` 2, `inicio` goes from 1 to 0.
  while (inicio > 0 && fim - inicio < 4 && (static_cast<unsigned char>(texto[inicio]) & 0xC0) == 0x80)
    --inicio;
  std::size_t pos = inicio;
  const auto ponto = proximo_ponto(texto.substr(0, fim), pos);
  // The sequence must end exactly at `fim`. In 'a' followed by a stray 0x80, decoding from 'a'
  // stops at 1 instead of 2, so the stray byte is answered alone as U+FFFD.
  if (pos == fim && ponto) return {*ponto, inicio};
  return {U'\uFFFD', fim - 1};
}

// First code point that is not Case_Ignorable, walking away from the sigma, is Cased.
bool cased_apos_ignoraveis_antes(std::string_view texto, std::size_t fim) {
  while (fim > 0) {
    const auto [ponto, inicio] = ponto_anterior(texto, fim);
    // Case_Ignorable is tested first, so a point that is in both tables is skipped and does not
    // settle the answer.
    if (!na_tabela(CASE_IGNORABLE, ponto)) return na_tabela(CASED, ponto);
    fim = inicio;
  }
  return false;
}

bool cased_apos_ignoraveis_depois(std::string_view texto, std::size_t pos) {
  while (const auto ponto = proximo_ponto(texto, pos)) {
    if (!na_tabela(CASE_IGNORABLE, *ponto)) return na_tabela(CASED, *ponto);
  }
  return false;
}

// Compares ranges by hand, so the locale plays no part and bytes from 0x80 up pass unchanged,
// which keeps UTF-8 sequences whole.
char ascii_minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// ASCII, most of every text, answered without the tables.
bool e_espaco_unicode(char32_t ponto) {
  if (ponto < 0x80) return ponto == U' ' || (ponto >= U'\t' && ponto <= U'\r');
  return na_tabela(ESPACO, ponto);
}

bool e_alfanumerico(char32_t ponto) {
  if (ponto < 0x80)
    return (ponto >= U'0' && ponto <= U'9') || (ponto >= U'a' && ponto <= U'z') || (ponto >= U'A' && ponto <= U'Z');
  return na_tabela(ALFANUMERICO, ponto);
}

std::string_view aparar(std::string_view utf8) {
  std::size_t inicio = 0;
  while (inicio < utf8.size()) {
    std::size_t pos = inicio;
    // `inicio` is inside the text, so `proximo_ponto` has a value to dereference.
    if (!e_espaco_unicode(*proximo_ponto(utf8, pos))) break;
    inicio = pos;
  }
  std::size_t fim = utf8.size();
  // Stops at `inicio`: in a text of spaces alone the first loop has already reached the end, and
  // the result is an empty view.
  while (fim > inicio) {
    const auto [ponto, comeco] = ponto_anterior(utf8, fim);
    if (!e_espaco_unicode(ponto)) break;
    fim = comeco;
  }
  return utf8.substr(inicio, fim - inicio);
}

std::string minusculas(std::string_view utf8) {
  std::string saida;
  saida.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t inicio = pos;
    const char32_t ponto = *proximo_ponto(utf8, pos);
    if (ponto < 0x80) {
      saida += ascii_minuscula(static_cast<char>(ponto));
    } else if (ponto == SIGMA_MAIUSCULO) {
      // `inicio` is where the sigma starts and `pos` is just past it, so neither scan sees the
      // sigma itself. A sigma standing alone has nothing cased before it and becomes the ordinary
      // small one.
      const bool final_de_palavra =
          cased_apos_ignoraveis_antes(utf8, inicio) && !cased_apos_ignoraveis_depois(utf8, pos);
      anexar_ponto(saida, final_de_palavra ? SIGMA_FINAL : SIGMA);
    } else if (const MinusculaEspecial* especial = minuscula_especial(ponto)) {
      for (const char32_t p : especial->mapa)
        if (p != 0) anexar_ponto(saida, p);
    } else {
      anexar_ponto(saida, minuscula_simples(ponto));
    }
  }
  return saida;
}

std::string minusculas_ascii(std::string_view texto) {
  std::string saida(texto);
  for (char& c : saida) c = ascii_minuscula(c);
  return saida;
}

bool igual_sem_caixa_ascii(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of `std::equal` reads as many bytes from `b` as
  // `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_minuscula(x) == ascii_minuscula(y);
         });
}

}  // namespace vozelo::base
