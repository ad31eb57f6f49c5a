#include "notas/juntar.hpp"

#include <algorithm>
#include <optional>

#include "base/utf8.hpp"

namespace vozelo::notas {
namespace {

constexpr std::size_t kReferenciaMaisLonga = 12;  // "&#x1F600;" and the named ones are shorter

// Where a word ends: white space, or the edge of a tag.
bool separa(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '<' || c == '>'; }

bool continuacao(std::string_view s, std::size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// Where `x` departs from `base`: `base[ini, fim_base)` became `x[ini, fim_x)`.
struct Trecho {
  std::size_t ini, fim_base, fim_x;
};

Trecho trecho_mudado(std::string_view base, std::string_view x) {
  const std::size_t menor = std::min(base.size(), x.size());
  std::size_t ini = 0;
  while (ini < menor && base[ini] == x[ini]) ++ini;
  std::size_t fim = 0;
  while (fim < menor - ini && base[base.size() - 1 - fim] == x[x.size() - 1 - fim]) ++fim;
  std::size_t fim_base = base.size() - fim;

  // The start moves back out of a character, a tag or a reference; the text before it is the same in both.
  while (ini > 0 && (continuacao(base, ini) || continuacao(x, ini))) --ini;
  const std::string_view antes = base.substr(0, ini);
  if (const auto lt = antes.rfind('<'); lt != std::string_view::npos) {
    const auto gt = antes.rfind('>');
    if (gt == std::string_view::npos || gt < lt) ini = lt;
  }
  if (const auto amp = antes.rfind('&'); amp != std::string_view::npos && ini - amp < kReferenciaMaisLonga) {
    const auto fim_ref = antes.find_first_of("; <", amp);
    if (fim_ref == std::string_view::npos) ini = std::min(ini, amp);
  }
  // The end moves forward the same way; the text after it is the same in both.
  while (continuacao(base, fim_base)) ++fim_base;
  const std::string_view depois = base.substr(fim_base);
  if (const auto gt = depois.find('>'); gt != std::string_view::npos && gt < depois.find('<')) fim_base += gt + 1;
  else if (const auto pv = depois.find(';'); pv != std::string_view::npos && pv < kReferenciaMaisLonga &&
                                                  pv < depois.find_first_of("&< ")) {
    // Only inside a reference: an '&' opened before the cut and not closed before it.
    const std::string_view ate = base.substr(0, base.size() - depois.size());
    const auto amp = ate.rfind('&');
    if (amp != std::string_view::npos && ate.find_first_of("; <", amp) == std::string_view::npos) fim_base += pv + 1;
  }
  const std::size_t mesmo_fim = base.size() - fim_base;
  return {ini, fim_base, x.size() - mesmo_fim};
}

Nota cortada(Nota n) {
  if (n.corpo.size() > kLimiteDoCorpo) n.corpo = std::string(base::cortar_em_bytes(n.corpo, kLimiteDoCorpo));
  return n;
}

const Nota* achar(const std::vector<Nota>& lista, const std::string& id) {
  const auto it = std::ranges::find(lista, id, &Nota::id);
  return it == lista.end() ? nullptr : &*it;
}

// `b` is already cut as the file would hold it, so a long body the page did not touch compares equal.
Nota juntar_nota(const Nota& b, const Nota& p, const Nota& a) {
  Nota r = a;
  const Nota pc = cortada(p);
  if (pc.titulo != b.titulo) r.titulo = a.titulo == b.titulo ? p.titulo : juntar_textos(b.titulo, p.titulo, a.titulo);
  if (pc.corpo != b.corpo) r.corpo = a.corpo == b.corpo ? p.corpo : juntar_textos(b.corpo, p.corpo, a.corpo);
  if (p.fixada != b.fixada) r.fixada = p.fixada;
  if (p.criada_em != b.criada_em) r.criada_em = p.criada_em;
  if (p.atualizada_em != b.atualizada_em) r.atualizada_em = std::max(p.atualizada_em, a.atualizada_em);
  return r;
}

}  // namespace

std::string juntar_textos(std::string_view base, std::string_view nosso, std::string_view deles) {
  if (nosso == base || nosso == deles) return std::string(deles);
  if (deles == base) return std::string(nosso);
  const Trecho n = trecho_mudado(base, nosso);
  const Trecho d = trecho_mudado(base, deles);
  const auto meio = [](std::string_view x, const Trecho& t) { return x.substr(t.ini, t.fim_x - t.ini); };
  std::string r;
  // Two insertions at one place have no order of their own; everything else that does not overlap does.
  const bool mesmo_ponto = n.ini == n.fim_base && d.ini == d.fim_base && n.ini == d.ini;
  if (!mesmo_ponto && (n.fim_base <= d.ini || d.fim_base <= n.ini)) {
    const bool nosso_antes = n.fim_base <= d.ini;
    const Trecho& t1 = nosso_antes ? n : d;
    const Trecho& t2 = nosso_antes ? d : n;
    const std::string_view x1 = nosso_antes ? nosso : deles;
    const std::string_view x2 = nosso_antes ? deles : nosso;
    r.append(base.substr(0, t1.ini)).append(meio(x1, t1));
    r.append(base.substr(t1.fim_base, t2.ini - t1.fim_base)).append(meio(x2, t2));
    return r.append(base.substr(t2.fim_base));
  }
  // The two touch the same stretch: each one's text of it, the stored first. A replaced stretch is widened
  // to whole words (outside it both texts are the base's), so neither version is cut inside a word.
  std::size_t ini = std::min(n.ini, d.ini);
  std::size_t fim = std::max(n.fim_base, d.fim_base);
  if (!mesmo_ponto) {
    while (ini > 0 && !separa(base[ini - 1])) --ini;
    while (fim < base.size() && !separa(base[fim])) ++fim;
  }
  const auto do_trecho = [&](std::string_view x) { return x.substr(ini, x.size() - (base.size() - fim) - ini); };
  const std::string_view o_deles = do_trecho(deles), o_nosso = do_trecho(nosso);
  r.append(base.substr(0, ini)).append(o_deles);
  if (!o_deles.empty() && !o_nosso.empty() && !separa(o_deles.back()) && !separa(o_nosso.front())) r += ' ';
  r.append(o_nosso);
  return r.append(base.substr(fim));
}

NotasJuntadas juntar_notas(const std::vector<Nota>& base, std::vector<Nota> pagina, const std::vector<Nota>& atual) {
  std::vector<Nota> b;
  b.reserve(base.size());
  for (const Nota& n : base) b.push_back(cortada(n));
  if (b == atual) return {std::move(pagina), false};

  std::vector<Nota> r;
  // Made by the other page since, or changed there while this page removed it: kept, first like a new note.
  for (const Nota& a : atual) {
    if (achar(pagina, a.id)) continue;
    const Nota* antes = achar(b, a.id);
    if (!antes || *antes != a) r.push_back(a);
  }
  for (Nota& p : pagina) {
    const Nota* antes = achar(b, p.id);
    const Nota* agora = achar(atual, p.id);
    if (!antes || !agora) {
      // New here, or removed by the other page: it stays only with this page's own change in it.
      if (!antes || cortada(p) != *antes) r.push_back(std::move(p));
      continue;
    }
    r.push_back(juntar_nota(*antes, p, *agora));
  }
  return {std::move(r), true};
}

}  // namespace vozelo::notas
