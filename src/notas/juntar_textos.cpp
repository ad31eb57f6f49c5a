#include "notas/juntar_textos.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include <dtl/dtl.hpp>

namespace vozelo::notas {
namespace {

using Tokens = std::vector<std::string_view>;
constexpr std::size_t kReferenciaMaisLonga = 32;
constexpr std::int32_t kSemPar = -1;
constexpr std::uint64_t kMaiorTrabalho = 200'000'000;  // about a second of the edit script at worst

bool espaco(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; }
bool letra_ou_digito(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The length of the character reference at the start of `s` ("&amp;", "&#233;"), or 0.
std::size_t referencia(std::string_view s) {
  std::size_t i = 1;
  while (i < s.size() && i <= kReferenciaMaisLonga && (letra_ou_digito(s[i]) || s[i] == '#')) ++i;
  return i > 1 && i < s.size() && s[i] == ';' ? i + 1 : 0;
}

bool e_marca(std::string_view t) { return t.size() > 1 && t.front() == '<'; }

// A tag's name in lower case ("strong" for "</STRONG>"), and whether it closes.
struct Marca {
  std::string nome;
  bool fecha = false;
  bool sozinha = false;  // a comment, a declaration, "<x/>" or an element that never has content
};

Marca ler_marca(std::string_view t) {
  Marca m;
  std::size_t i = 1;
  if (i < t.size() && t[i] == '/') {
    m.fecha = true;
    ++i;
  }
  while (i < t.size() && letra_ou_digito(t[i])) m.nome += minuscula(t[i++]);
  static constexpr std::array<std::string_view, 14> kVazias{"br",    "hr",   "img",   "input",  "meta", "link",  "wbr",
                                                            "col",   "area", "base",  "embed",  "source", "track", "param"};
  m.sozinha = m.nome.empty() || !t.ends_with('>') || t.ends_with("/>") ||
              std::ranges::find(kVazias, m.nome) != kVazias.end();
  return m;
}

// Tags that sit inside a line of text: words on both sides of one still touch on screen.
bool em_linha(std::string_view t) {
  static constexpr std::array<std::string_view, 16> kEmLinha{"strong", "b",    "em",   "i",   "u",    "s",
                                                             "strike", "del",  "ins",  "a",   "span", "code",
                                                             "sub",    "sup",  "mark", "font"};
  const Marca m = ler_marca(t);
  return std::ranges::find(kEmLinha, m.nome) != kEmLinha.end();
}

// The tokens of one text as numbers, equal tokens the same number, so the edit script compares integers.
class Dicionario {
 public:
  std::vector<std::int32_t> numerar(const Tokens& t) {
    std::vector<std::int32_t> r;
    r.reserve(t.size());
    for (const std::string_view s : t) r.push_back(numeros_.try_emplace(s, static_cast<std::int32_t>(numeros_.size())).first->second);
    return r;
  }

 private:
  std::unordered_map<std::string_view, std::int32_t> numeros_;
};

// Whether the edit script of a[ai, af) and b[bi, bf) is worth running: the tokens the shorter one must lose
// at the least, times the lengths, stay within the work allowed.
bool cabe(const std::vector<std::int32_t>& a, std::size_t ai, std::size_t af, const std::vector<std::int32_t>& b,
          std::size_t bi, std::size_t bf, std::uint64_t soma) {
  const auto maior = [](const std::vector<std::int32_t>& x, std::size_t i, std::size_t f) {
    return *std::max_element(x.begin() + static_cast<std::ptrdiff_t>(i), x.begin() + static_cast<std::ptrdiff_t>(f));
  };
  std::vector<std::int32_t> saldo(static_cast<std::size_t>(std::max(maior(a, ai, af), maior(b, bi, bf))) + 1, 0);
  const bool a_menor = af - ai <= bf - bi;
  for (std::size_t i = ai; i < af; ++i) saldo[static_cast<std::size_t>(a[i])] += a_menor ? 1 : -1;
  for (std::size_t i = bi; i < bf; ++i) saldo[static_cast<std::size_t>(b[i])] += a_menor ? -1 : 1;
  std::uint64_t perdidos = 0;
  for (const std::int32_t k : saldo) perdidos += k > 0 ? static_cast<std::uint64_t>(k) : 0;
  return perdidos * soma <= kMaiorTrabalho;
}

// Matches a[ai, af) with b[bi, bf) by a shortest edit script, into `par` (base place -> place in b).
void casar(const std::vector<std::int32_t>& a, std::size_t ai, std::size_t af, const std::vector<std::int32_t>& b,
           std::size_t bi, std::size_t bf, std::vector<std::int32_t>& par) {
  while (ai < af && bi < bf && a[ai] == b[bi]) par[ai++] = static_cast<std::int32_t>(bi++);
  while (ai < af && bi < bf && a[af - 1] == b[bf - 1]) par[--af] = static_cast<std::int32_t>(--bf);
  if (ai == af || bi == bf) return;
  // The edit script takes time in proportion to the lengths times the tokens the shorter side lost; where
  // even the least that can be is too much (a long note both changed, one of them rewritten whole), nothing
  // in between is matched, and the two versions of it both stay.
  const std::uint64_t soma = (af - ai) + (bf - bi);
  if (std::min(af - ai, bf - bi) * soma > kMaiorTrabalho && !cabe(a, ai, af, b, bi, bf, soma)) return;
  const std::vector<std::int32_t> sa(a.begin() + static_cast<std::ptrdiff_t>(ai), a.begin() + static_cast<std::ptrdiff_t>(af));
  const std::vector<std::int32_t> sb(b.begin() + static_cast<std::ptrdiff_t>(bi), b.begin() + static_cast<std::ptrdiff_t>(bf));
  dtl::Diff<std::int32_t> diff(sa, sb);
  diff.compose();
  for (const auto& [elemento, info] : diff.getSes().getSequence()) {
    (void)elemento;
    if (info.type == dtl::SES_COMMON)
      par[ai + static_cast<std::size_t>(info.beforeIdx - 1)] = static_cast<std::int32_t>(bi + static_cast<std::size_t>(info.afterIdx - 1));
  }
}

// For each token of `base`, the place of the token `x` kept it as, or kSemPar. The words are matched first,
// over the words alone, so that no run of spaces and tags is ever matched in place of a word both texts
// hold; then the spaces and tags between each two matched words.
std::vector<std::int32_t> pares(const std::vector<std::int32_t>& base, const std::vector<bool>& palavra_b,
                                const std::vector<std::int32_t>& x, const std::vector<bool>& palavra_x) {
  std::vector<std::int32_t> par(base.size(), kSemPar);
  std::size_t ini = 0, fim_b = base.size(), fim_x = x.size();
  while (ini < fim_b && ini < fim_x && base[ini] == x[ini]) par[ini] = static_cast<std::int32_t>(ini), ++ini;
  while (fim_b > ini && fim_x > ini && base[fim_b - 1] == x[fim_x - 1]) par[--fim_b] = static_cast<std::int32_t>(--fim_x);
  std::vector<std::size_t> lugar_b, lugar_x;
  std::vector<std::int32_t> palavras_b, palavras_x;
  for (std::size_t i = ini; i < fim_b; ++i)
    if (palavra_b[i]) lugar_b.push_back(i), palavras_b.push_back(base[i]);
  for (std::size_t i = ini; i < fim_x; ++i)
    if (palavra_x[i]) lugar_x.push_back(i), palavras_x.push_back(x[i]);
  std::vector<std::int32_t> par_das_palavras(palavras_b.size(), kSemPar);
  casar(palavras_b, 0, palavras_b.size(), palavras_x, 0, palavras_x.size(), par_das_palavras);
  std::size_t de_b = ini, de_x = ini;
  for (std::size_t k = 0; k < palavras_b.size(); ++k) {
    if (par_das_palavras[k] == kSemPar) continue;
    const std::size_t pb = lugar_b[k], px = lugar_x[static_cast<std::size_t>(par_das_palavras[k])];
    casar(base, de_b, pb, x, de_x, px, par);
    par[pb] = static_cast<std::int32_t>(px);
    de_b = pb + 1, de_x = px + 1;
  }
  casar(base, de_b, fim_b, x, de_x, fim_x, par);
  return par;
}

// The last token before `de` and the first from it that show on screen, inline tags skipped, are both
// words (or references): side by side they would read as one word.
bool colariam(const Tokens& r, std::size_t de, bool html) {
  const auto marca = [html](std::string_view t) { return html && e_marca(t); };
  std::size_t i = de;
  while (i > 0 && marca(r[i - 1]) && em_linha(r[i - 1])) --i;
  if (i == 0 || marca(r[i - 1]) || espaco(r[i - 1].front())) return false;
  std::size_t j = de;
  while (j < r.size() && marca(r[j]) && em_linha(r[j])) ++j;
  return j < r.size() && !marca(r[j]) && !espaco(r[j].front());
}

// Closes what is left open and drops a closing tag that closes nothing; one that closes an element opened
// before others first closes those.
std::string equilibrado(const Tokens& r) {
  std::string saida;
  std::vector<std::string> abertas;
  for (const std::string_view t : r) {
    if (!e_marca(t)) {
      saida += t;
      continue;
    }
    Marca m = ler_marca(t);
    if (m.sozinha) {
      saida += t;
    } else if (!m.fecha) {
      saida += t;
      abertas.push_back(std::move(m.nome));
    } else if (const auto it = std::ranges::find(abertas.rbegin(), abertas.rend(), m.nome); it != abertas.rend()) {
      const std::size_t manter = static_cast<std::size_t>(abertas.rend() - it) - 1;
      for (std::size_t k = abertas.size() - 1; k > manter; --k) saida.append("</").append(abertas[k]).append(">");
      abertas.resize(manter);
      saida += t;
    }
  }
  for (auto it = abertas.rbegin(); it != abertas.rend(); ++it) saida.append("</").append(*it).append(">");
  return saida;
}

}  // namespace

Tokens tokens(std::string_view s, TipoDeTexto tipo) {
  Tokens r;
  const bool html = tipo == TipoDeTexto::html;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t fim = i + 1;
    if (espaco(s[i])) {
      // one token each
    } else if (html && s[i] == '<') {
      const std::size_t gt = s.find('>', i);
      fim = gt == std::string_view::npos ? s.size() : gt + 1;
    } else if (const std::size_t ref = html && s[i] == '&' ? referencia(s.substr(i)) : 0; ref > 0) {
      fim = i + ref;
    } else {
      while (fim < s.size() && !espaco(s[fim]) && !(html && (s[fim] == '<' || (s[fim] == '&' && referencia(s.substr(fim)) > 0))))
        ++fim;
    }
    r.push_back(s.substr(i, fim - i));
    i = fim;
  }
  return r;
}

std::string juntar_textos(std::string_view base, std::string_view nosso, std::string_view deles, TipoDeTexto tipo) {
  if (nosso == base || nosso == deles) return std::string(deles);
  if (deles == base) return std::string(nosso);
  const Tokens tb = tokens(base, tipo), tn = tokens(nosso, tipo), td = tokens(deles, tipo);
  Dicionario dic;
  const auto nb = dic.numerar(tb), nn = dic.numerar(tn), nd = dic.numerar(td);
  const bool html = tipo == TipoDeTexto::html;
  const auto e_palavra = [html](const Tokens& t) {
    std::vector<bool> r(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) r[i] = !(html && e_marca(t[i])) && !espaco(t[i].front());
    return r;
  };
  const auto wb = e_palavra(tb);
  const auto pn = pares(nb, wb, nn, e_palavra(tn)), pd = pares(nb, wb, nd, e_palavra(td));

  Tokens r;
  r.reserve(std::max(tn.size(), td.size()));
  std::vector<std::size_t> juncoes;
  const auto iguais = [](const std::vector<std::int32_t>& x, std::size_t xi, std::size_t xf,
                         const std::vector<std::int32_t>& y, std::size_t yi, std::size_t yf) {
    return xf - xi == yf - yi && std::equal(x.begin() + static_cast<std::ptrdiff_t>(xi), x.begin() + static_cast<std::ptrdiff_t>(xf),
                                            y.begin() + static_cast<std::ptrdiff_t>(yi));
  };
  const auto copiar = [&r](const Tokens& x, std::size_t de, std::size_t ate) {
    r.insert(r.end(), x.begin() + static_cast<std::ptrdiff_t>(de), x.begin() + static_cast<std::ptrdiff_t>(ate));
  };
  std::size_t b = 0, n = 0, d = 0;
  while (b < tb.size() || n < tn.size() || d < td.size()) {
    if (b < tb.size() && pn[b] == static_cast<std::int32_t>(n) && pd[b] == static_cast<std::int32_t>(d)) {
      r.push_back(tb[b]);
      ++b, ++n, ++d;
      continue;
    }
    // The stretch up to the next token both kept: each side's version of it.
    std::size_t b2 = b;
    while (b2 < tb.size() && (pn[b2] == kSemPar || pd[b2] == kSemPar)) ++b2;
    const std::size_t n2 = b2 < tb.size() ? static_cast<std::size_t>(pn[b2]) : tn.size();
    const std::size_t d2 = b2 < tb.size() ? static_cast<std::size_t>(pd[b2]) : td.size();
    if (iguais(nn, n, n2, nb, b, b2)) {
      copiar(td, d, d2);
    } else if (iguais(nd, d, d2, nb, b, b2) || iguais(nn, n, n2, nd, d, d2)) {
      copiar(tn, n, n2);
    } else {
      copiar(td, d, d2);
      if (d2 > d && n2 > n) juncoes.push_back(r.size());
      copiar(tn, n, n2);
    }
    b = b2, n = n2, d = d2;
  }

  // Where the stored version of a stretch meets this page's, two words would read as one.
  static constexpr std::string_view kEspaco = " ";
  for (auto it = juncoes.rbegin(); it != juncoes.rend(); ++it)
    if (colariam(r, *it, html)) r.insert(r.begin() + static_cast<std::ptrdiff_t>(*it), kEspaco);
  if (html) return equilibrado(r);
  std::string saida;
  for (const std::string_view t : r) saida += t;
  return saida;
}

}  // namespace vozelo::notas
