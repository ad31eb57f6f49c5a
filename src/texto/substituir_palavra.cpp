/*
 * Replaces whole words regardless of case, either one term at a time or from an ordered list.
 * `substituir_palavra_ate` does the rewriting in one left-to-right pass. `Substituicoes` keeps the
 * terms in a trie and uses it only to find which pair matches next, then calls that same function
 * to rewrite. The two must therefore agree on what a match is: equal lower-case forms, and no
 * letter or digit on either side.
 */
#include "texto/substituir_palavra.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace vozelo::texto {
namespace {

// The full lower-case form of one code point (at most three code points).
struct Minuscula {
  std::array<char32_t, 3> pontos{};
  std::uint8_t n = 0;
  // Comparing `n` first keeps a short form from equalling a longer one that begins with it.
  bool operator==(const Minuscula& o) const {
    return n == o.n && std::equal(pontos.begin(), pontos.begin() + n, o.pontos.begin());
  }
};

Minuscula minuscula_pelas_tabelas(char32_t ponto) {
  Minuscula m;
  std::string um;
  base::anexar_ponto(um, ponto);
  const std::string baixo = base::minusculas(um);
  std::size_t k = 0;
  while (auto p = base::proximo_ponto(baixo, k))
    if (m.n < 3) m.pontos[m.n++] = *p;
  return m;
}

// The Latin letters of Portuguese text (up to U+017F), worked out once per process.
constexpr char32_t kLatinas = 0x180;
const std::array<Minuscula, kLatinas>& latinas() {
  static const std::array<Minuscula, kLatinas> tabela = [] {
    std::array<Minuscula, kLatinas> t{};
    for (char32_t p = 0; p < kLatinas; ++p) t[p] = minuscula_pelas_tabelas(p);
    return t;
  }();
  return tabela;
}

// Lower-cases code points, the Latin ones from the table above and the rest through the Unicode tables,
// remembering each one so a long text costs one table look-up per distinct character.
class Minusculas {
 public:
  // The reference outlives later insertions, since rehashing an `unordered_map` does not move its
  // elements. Calls fill the cache, so an instance belongs to one thread; the functions below each
  // make their own.
  const Minuscula& de(char32_t ponto) {
    if (ponto < kLatinas) return latinas_[ponto];
    auto [pos, novo] = cache_.try_emplace(ponto);
    if (novo) pos->second = minuscula_pelas_tabelas(ponto);
    return pos->second;
  }

 private:
  const std::array<Minuscula, kLatinas>& latinas_ = latinas();
  std::unordered_map<char32_t, Minuscula> cache_;
};

// Decodes the code point at `pos` and advances past it (an ill-formed byte reads as U+FFFD).
char32_t ler_ponto(std::string_view texto, std::size_t& pos) {
  // Needs `pos` inside the text. ASCII is answered here without the general decoder.
  const auto byte = static_cast<unsigned char>(texto[pos]);
  if (byte < 0x80) {
    ++pos;
    return byte;
  }
  return base::proximo_ponto(texto, pos).value_or(U'\uFFFD');
}

struct Letra {
  char32_t ponto;
  Minuscula baixa;
};

// One number per lower-cased character (code points take 21 bits; a lower-case form never holds U+0000).
std::uint64_t chave_da_letra(const Minuscula& m) {
  std::uint64_t k = 0;
  // Three points of 21 bits fill 63 bits. The form U+0069 U+0307 gives 0x69 | 0x307 << 21. With no
  // zero point, forms of different lengths cannot share a key.
  for (std::uint8_t i = 0; i < m.n; ++i) k |= static_cast<std::uint64_t>(m.pontos[i]) << (21 * i);
  return k;
}

}  // namespace

std::optional<std::string> substituir_palavra_ate(std::string_view texto, std::string_view termo_bruto,
                                                  std::string_view troca, std::size_t limite) {
  const std::string_view termo_bytes = base::aparar(termo_bruto);
  if (termo_bytes.empty()) {
    // The limit holds even when there is nothing to replace.
    if (texto.size() > limite) return std::nullopt;
    return std::string(texto);
  }
  Minusculas minusculas;
  std::vector<Letra> termo;
  for (std::size_t k = 0; k < termo_bytes.size();) {
    const char32_t p = ler_ponto(termo_bytes, k);
    termo.push_back({p, minusculas.de(p)});
  }

  // Where the term matches at `inicio`: the byte just past the match, or nothing.
  const auto casar = [&](std::size_t inicio) -> std::optional<std::size_t> {
    std::size_t pos = inicio;
    for (const Letra& letra : termo) {
      if (pos >= texto.size()) return std::nullopt;
      const char32_t p = ler_ponto(texto, pos);
      if (p != letra.ponto && !(minusculas.de(p) == letra.baixa)) return std::nullopt;
    }
    // Only the right-hand border is tested here; the main loop tests the left one before calling.
    // `depois` is a copy, so `pos` remains the end of the match.
    if (pos < texto.size()) {
      std::size_t depois = pos;
      if (base::e_alfanumerico(ler_ponto(texto, depois))) return std::nullopt;
    }
    return pos;
  };

  std::string saida;
  saida.reserve(std::min(texto.size(), limite));
  // Written as a subtraction so that a huge `limite` cannot overflow a sum. With a limit of 10 and
  // 8 bytes written, 2 more fit.
  const auto cabe = [&](std::size_t mais) { return mais <= limite - std::min(limite, saida.size()); };
  bool anterior_alfanumerico = false;
  std::size_t pos = 0;
  while (pos < texto.size()) {
    if (!anterior_alfanumerico) {
      if (const auto fim = casar(pos)) {
        if (!cabe(troca.size())) return std::nullopt;
        saida.append(troca);
        // The character before the next position is the match's last one.
        std::size_t k = pos;
        // The left border follows the original text, not the replacement. With the term ".a", the
        // text ".a.a" matches once: the second "." comes after a letter.
        char32_t ultimo = 0;
        while (k < *fim) ultimo = ler_ponto(texto, k);
        anterior_alfanumerico = base::e_alfanumerico(ultimo);
        pos = *fim;
        continue;
      }
    }
    const std::size_t inicio = pos;
    const char32_t p = ler_ponto(texto, pos);
    if (!cabe(pos - inicio)) return std::nullopt;
    // Copies the source bytes, so an ill-formed byte passes through as it was, although it was
    // compared as U+FFFD.
    saida.append(texto.substr(inicio, pos - inicio));
    anterior_alfanumerico = base::e_alfanumerico(p);
  }
  return saida;
}

std::string substituir_palavra(std::string_view texto, std::string_view termo, std::string_view troca) {
  // No length can exceed this limit, so the optional holds a value.
  return *substituir_palavra_ate(texto, termo, troca, std::numeric_limits<std::size_t>::max());
}


Substituicoes::Substituicoes(std::vector<Par> pares) : pares_(std::move(pares)) {
  Minusculas minusculas;
  // Node 0 is the root. A node's number is its index in `finais_`, so the two must grow together.
  finais_.emplace_back();
  for (std::size_t i = 0; i < pares_.size(); ++i) {
    const std::string_view termo = base::aparar(pares_[i].termo);
    if (termo.empty()) continue;  // changes nothing: never looked up
    std::uint32_t no = 0;
    for (std::size_t k = 0; k < termo.size();) {
      // The next free number is used only if the edge is new. "sol" creates nodes 1 to 3; "Sola"
      // then reuses them and adds 4.
      const auto [onde, novo] =
          filhos_.try_emplace({no, chave_da_letra(minusculas.de(ler_ponto(termo, k)))},
                              static_cast<std::uint32_t>(finais_.size()));
      if (novo) finais_.emplace_back();
      no = onde->second;
    }
    // Indices arrive in ascending order, which the binary search in `primeiro_que_casa` relies on.
    // Pairs with the same term share a node.
    finais_[no].push_back(static_cast<std::uint32_t>(i));
  }
}

std::size_t Substituicoes::primeiro_que_casa(std::string_view texto, std::size_t desde) const {
  struct Ponto {
    std::uint64_t letra;
    bool alfanumerico;
  };
  Minusculas minusculas;
  std::vector<Ponto> pontos;
  pontos.reserve(texto.size());
  for (std::size_t k = 0; k < texto.size();) {
    const char32_t p = ler_ponto(texto, k);
    pontos.push_back({chave_da_letra(minusculas.de(p)), base::e_alfanumerico(p)});
  }
  // Starts at the "none" value. The loop stops once `melhor` reaches `desde`, as no lower index
  // would be accepted.
  std::size_t melhor = pares_.size();
  for (std::size_t inicio = 0; inicio < pontos.size() && melhor > desde; ++inicio) {
    if (inicio > 0 && pontos[inicio - 1].alfanumerico) continue;
    std::uint32_t no = 0;
    for (std::size_t k = inicio; k < pontos.size(); ++k) {
      const auto filho = filhos_.find({no, pontos[k].letra});
      if (filho == filhos_.end()) break;
      no = filho->second;
      const auto& finais = finais_[no];
      // Goes on rather than stopping, because a longer term may still fit: in "sola", "sol" fails
      // at the border but "sola" can match.
      if (finais.empty() || (k + 1 < pontos.size() && pontos[k + 1].alfanumerico)) continue;
      const auto primeiro = std::lower_bound(finais.begin(), finais.end(), desde);
      if (primeiro != finais.end()) melhor = std::min<std::size_t>(melhor, *primeiro);
    }
  }
  return melhor;
}

std::string Substituicoes::aplicar(std::string_view texto, std::size_t limite) const {
  std::string atual(texto);
  // Searching from `i + 1` keeps the list order and guarantees an end. With a→b then b→c, "a"
  // becomes "b" and then "c"; with the pairs swapped it stays "b". A pair that would pass the
  // limit leaves `atual` as it was, and the search moves on.
  for (std::size_t i = primeiro_que_casa(atual, 0); i < pares_.size(); i = primeiro_que_casa(atual, i + 1))
    if (auto novo = substituir_palavra_ate(atual, pares_[i].termo, pares_[i].troca, limite)) atual = std::move(*novo);
  return atual;
}

}  // namespace vozelo::texto
