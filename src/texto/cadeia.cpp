/*
 * Cleans text by decoding it to code points, editing those and encoding the result again, so no
 * edit can split a UTF-8 sequence. `limpar_texto_ditado` chains three of the steps, and their
 * order matters; `tirar_controles` stands apart from that chain. Each public function sanitises
 * its own input, so it can also be called alone.
 */
#include "texto/cadeia.hpp"

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace vozelo::texto {
namespace {

// The byte count reserved is an upper bound, since a code point takes at least one byte.
std::u32string pontos(std::string_view texto) {
  const std::string saneado = base::utf8_saneado(texto);
  std::u32string saida;
  saida.reserve(saneado.size());
  std::size_t pos = 0;
  while (auto p = base::proximo_ponto(saneado, pos)) saida += *p;
  return saida;
}

std::string utf8(std::u32string_view pontos) {
  std::string saida;
  saida.reserve(pontos.size());
  for (const char32_t p : pontos) base::anexar_ponto(saida, p);
  return saida;
}

// The result points into the caller's text, which must outlive it.
std::u32string_view aparar(std::u32string_view t) {
  while (!t.empty() && base::e_espaco_unicode(t.front())) t.remove_prefix(1);
  while (!t.empty() && base::e_espaco_unicode(t.back())) t.remove_suffix(1);
  return t;
}

// Takes U+0020 only; tabs and line feeds stay.
void tirar_espacos_do_fim(std::u32string& s) {
  while (!s.empty() && s.back() == U' ') s.pop_back();
}

bool e_pontuacao(char32_t c) {
  return c == U'!' || c == U',' || c == U'.' || c == U':' || c == U';' || c == U'?';
}

bool e_travessao(char32_t c) { return c == U'\u2013' || c == U'\u2014'; }

bool e_controle_indesejado(char32_t c) {
  // Must come first, as both fall under the `c < 0x20` test below.
  if (c == U'\n' || c == U'\t') return false;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

std::string tirar_controles(std::string_view texto) {
  const std::string saneado = base::utf8_saneado(texto);
  std::string saida;
  saida.reserve(saneado.size());
  std::size_t pos = 0;
  while (auto p = base::proximo_ponto(saneado, pos))
    if (!e_controle_indesejado(*p)) base::anexar_ponto(saida, *p);
  return saida;
}

std::string tirar_aspas(std::string_view texto) {
  const std::u32string todos = pontos(texto);
  const std::u32string_view aparado = aparar(todos);
  constexpr std::pair<char32_t, char32_t> pares[] = {
      {U'"', U'"'}, {U'\u201C', U'\u201D'}, {U'\'', U'\''}, {U'`', U'`'}};
  // At most one layer goes: "'oi'" in double quotes comes out as 'oi' with its single quotes. A
  // text such as "a" e "b" keeps its quotes, because the inside holds more of them.
  for (const auto& [abre, fecha] : pares) {
    // The size test keeps a lone quote from counting as both ends of a pair.
    if (aparado.size() < 2 || aparado.front() != abre || aparado.back() != fecha) continue;
    const std::u32string_view dentro = aparado.substr(1, aparado.size() - 2);
    if (dentro.find(abre) == std::u32string_view::npos && dentro.find(fecha) == std::u32string_view::npos)
      return utf8(aparar(dentro));
  }
  return utf8(aparado);
}

std::string trocar_travessoes(std::string_view texto) {
  const std::u32string t = pontos(texto);
  std::u32string saida;
  saida.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!e_travessao(t[i])) {
      saida += t[i];
      continue;
    }
    // Neighbours are read from the input, not from `saida`, whose trailing spaces may already be
    // gone.
    const bool espaco_antes = i > 0 && base::e_espaco_unicode(t[i - 1]);
    const bool espaco_depois = i + 1 < t.size() && base::e_espaco_unicode(t[i + 1]);
    if (espaco_antes && espaco_depois) {
      // "a — b" becomes "a, b": the space before is dropped and the one after is copied on the
      // next turn. "2010–2012", or a dash opening the text, gets the hyphen instead.
      tirar_espacos_do_fim(saida);
      saida += U',';
    } else {
      saida += U'-';
    }
  }
  return utf8(saida);
}

std::string ajustar_espacos(std::string_view texto) {
  const std::u32string t = pontos(texto);
  std::u32string meio;
  meio.reserve(t.size());
  for (const char32_t c : t) {
    // "oi , tudo" becomes "oi, tudo".
    if (e_pontuacao(c)) tirar_espacos_do_fim(meio);
    meio += c;
  }
  std::u32string saida;
  saida.reserve(meio.size());
  for (std::size_t i = 0; i < meio.size();) {
    if (meio[i] != U' ') {
      saida += meio[i++];
      continue;
    }
    std::size_t fim = i;
    while (fim < meio.size() && meio[fim] == U' ') ++fim;
    // A run ending the text still writes one space, which the final trim removes.
    if (fim >= meio.size() || meio[fim] != U'\n') saida += U' ';
    i = fim;
  }
  return utf8(aparar(saida));
}

std::string limpar_texto_ditado(std::string_view texto) {
  // Spaces go last because the dash step can leave a run behind: "a —  b" gives "a,  b", then "a,
  // b".
  return ajustar_espacos(trocar_travessoes(tirar_aspas(texto)));
}

}  // namespace vozelo::texto
