#include "notas/juntar.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/utf8.hpp"

namespace vozelo::notas {
namespace {

using Indice = std::unordered_map<std::string_view, const Nota*>;

std::string_view corpo_gravado(const Nota& n) { return base::cortar_em_bytes(n.corpo, kLimiteDoCorpo); }

// Equal as the file would hold them (bodies cut), without copying a body.
bool mesma(const Nota& a, const Nota& b) {
  return a.id == b.id && a.titulo == b.titulo && a.fixada == b.fixada && a.criada_em == b.criada_em &&
         a.atualizada_em == b.atualizada_em && corpo_gravado(a) == corpo_gravado(b);
}

Indice indice(const std::vector<Nota>& lista) {
  Indice r;
  r.reserve(lista.size());
  for (const Nota& n : lista) r.try_emplace(n.id, &n);
  return r;
}

const Nota* achar(const Indice& i, const std::string& id) {
  const auto it = i.find(id);
  return it == i.end() ? nullptr : it->second;
}

// The list the change started from, by id: the page's notes as sent, but for those it made (not there
// then) and those it changed or removed (as they were).
Indice indice_da_partida(const Partida& partida, const std::vector<Nota>& pagina) {
  const std::unordered_set<std::string_view> novas(partida.novas.begin(), partida.novas.end());
  Indice r;
  r.reserve(pagina.size() + partida.antes.size());
  for (const Nota& n : pagina)
    if (!novas.contains(n.id)) r.try_emplace(n.id, &n);
  for (const Nota& n : partida.antes) r.insert_or_assign(n.id, &n);
  return r;
}

Nota juntar_nota(const Nota& b, const Nota& p, const Nota& a) {
  Nota r = a;
  const std::string_view corpo_b = corpo_gravado(b), corpo_p = corpo_gravado(p);
  if (p.titulo != b.titulo)
    r.titulo = a.titulo == b.titulo ? p.titulo : juntar_textos(b.titulo, p.titulo, a.titulo, TipoDeTexto::simples);
  if (corpo_p != corpo_b) r.corpo = a.corpo == corpo_b ? p.corpo : juntar_textos(corpo_b, corpo_p, a.corpo);
  if (p.fixada != b.fixada) r.fixada = p.fixada;
  if (p.criada_em != b.criada_em) r.criada_em = p.criada_em;
  if (p.atualizada_em != b.atualizada_em) r.atualizada_em = std::max(p.atualizada_em, a.atualizada_em);
  return r;
}

}  // namespace

Partida partida_de(const std::vector<Nota>& base, const std::vector<Nota>& pagina) {
  Partida r;
  const Indice b = indice(base), p = indice(pagina);
  for (const Nota& n : base)
    if (const Nota* agora = achar(p, n.id); !agora || !(*agora == n)) r.antes.push_back(n);
  for (const Nota& n : pagina)
    if (!b.contains(n.id)) r.novas.push_back(n.id);
  return r;
}

NotasJuntadas juntar_notas(const Partida& partida, std::vector<Nota> pagina, const std::vector<Nota>& atual) {
  const Indice b = indice_da_partida(partida, pagina);
  const bool intacto = b.size() == atual.size() && std::ranges::all_of(atual, [&b](const Nota& a) {
                         const Nota* antes = achar(b, a.id);
                         return antes && mesma(*antes, a);
                       });
  if (intacto) return {std::move(pagina), false};

  // Everything is decided before a page note is moved: the indexes point into `pagina`.
  const Indice p = indice(pagina), agora = indice(atual);
  std::vector<Nota> r;
  r.reserve(std::max(pagina.size(), atual.size()));
  // Made by the other page since, or changed there while this page removed it: kept, first like a new note.
  for (const Nota& a : atual) {
    if (p.contains(a.id)) continue;
    const Nota* antes = achar(b, a.id);
    if (!antes || !mesma(*antes, a)) r.push_back(a);
  }
  enum class Destino { fora, como_veio, juntada };
  std::vector<Destino> destino(pagina.size(), Destino::fora);
  std::vector<Nota> juntadas;
  for (std::size_t i = 0; i < pagina.size(); ++i) {
    const Nota& n = pagina[i];
    const Nota* antes = achar(b, n.id);
    const Nota* la = achar(agora, n.id);
    if (!antes || !la) {
      // New here, or removed by the other page: it stays only with this page's own change in it.
      if (!antes || !mesma(n, *antes)) destino[i] = Destino::como_veio;
    } else if (n.corpo.size() <= kLimiteDoCorpo && mesma(*antes, *la)) {
      destino[i] = Destino::como_veio;  // the other page left it as it was: this page's, as sent
    } else {
      destino[i] = Destino::juntada;
      juntadas.push_back(juntar_nota(*antes, n, *la));
    }
  }
  std::size_t k = 0;
  for (std::size_t i = 0; i < pagina.size(); ++i) {
    if (destino[i] == Destino::como_veio) r.push_back(std::move(pagina[i]));
    else if (destino[i] == Destino::juntada) r.push_back(std::move(juntadas[k++]));
  }
  return {std::move(r), true};
}

NotasJuntadas juntar_notas(const std::vector<Nota>& base, std::vector<Nota> pagina, const std::vector<Nota>& atual) {
  const Partida partida = partida_de(base, pagina);
  return juntar_notas(partida, std::move(pagina), atual);
}

}  // namespace vozelo::notas
