/*
 * Fetches the release-notes feed and turns it into a list of notes. `novidades` sends the GET and
 * passes a 2xx body to `ler_novidades`, which reads each item through `ler_nota`; both find their
 * fields with `campo_exigido`, so either level may be an object or an array. Reading errors travel
 * up as text as far as `novidades`, which drops them for an empty list.
 */
#include "nuvem/novidades.hpp"

#include <chrono>


namespace vozelo::nuvem {
namespace {

namespace json = base::json;

// A field that must be there: by key in an object, by position in an array of exactly `n` items.
const json::Valor* campo_exigido(const json::Valor& v, std::string_view chave, std::size_t pos, std::size_t n) {
  if (v.objeto()) return v.membro(chave);
  // The size must match exactly: a note of two or four items is refused, not padded or cut.
  if (const json::Lista* l = v.lista(); l && l->size() == n) return &(*l)[pos];
  return nullptr;
}

std::expected<NotaDeVersao, std::string> ler_nota(const json::Valor& v) {
  NotaDeVersao n;
  // The order here is also the position of each field in the array form.
  const std::pair<std::string_view, std::string*> campos[] = {{"versao", &n.versao}, {"data", &n.data}, {"texto", &n.texto}};
  for (std::size_t k = 0; k < 3; ++k) {
    const json::Valor* c = campo_exigido(v, campos[k].first, k, 3);
    if (!c || !c->texto()) return std::unexpected(std::string("nota ilegível"));
    *campos[k].second = *c->texto();
  }
  return n;
}

}  // namespace

std::expected<std::vector<NotaDeVersao>, std::string> ler_novidades(std::string_view corpo) {
  auto v = json::ler(corpo);
  if (!v) return std::unexpected(std::move(v.error()));
  // In array form the document is a one-item array holding the list of notes.
  const json::Valor* notas = campo_exigido(*v, "notas", 0, 1);
  if (!notas || !notas->lista()) return std::unexpected(std::string("sem notas"));
  std::vector<NotaDeVersao> saida;
  for (const auto& item : *notas->lista()) {
    auto n = ler_nota(item);
    if (!n) return std::unexpected(std::move(n.error()));
    saida.push_back(std::move(*n));
  }
  return saida;
}

std::vector<NotaDeVersao> novidades(plataforma::ClienteHttp& cliente, const std::string& endereco) {
  plataforma::PedidoHttp p;
  p.metodo = "GET";
  p.url = endereco;
  p.limite = std::chrono::seconds(8);
  auto r = cliente.enviar(p);
  if (!r || r->status < 200 || r->status > 299) return {};
  auto notas = ler_novidades(r->corpo);
  return notas ? std::move(*notas) : std::vector<NotaDeVersao>{};
}

}  // namespace vozelo::nuvem
