/*
 * Posts a JSON body to a named backend procedure and turns the reply into a value or an error
 * text. The body first goes through a recursive member sort, which the synchronisation also
 * applies to downloaded data before writing it, so the member order of the source does not affect
 * the text.
 */
#include "sincronia/rpc.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace vozelo::sincronia {

namespace json = base::json;

json::Valor em_ordem_de_bytes(const json::Valor& v) {
  if (const json::Objeto* o = v.objeto()) {
    json::Objeto saida;
    saida.reserve(o->size());
    for (const auto& [k, x] : *o) saida.emplace_back(k, em_ordem_de_bytes(x));
    // std::string compares as unsigned bytes.
    std::stable_sort(saida.begin(), saida.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return json::Valor(std::move(saida));
  }
  // A list keeps its own order; only objects nested in it are sorted.
  if (const json::Lista* l = v.lista()) {
    json::Lista saida;
    saida.reserve(l->size());
    for (const auto& x : *l) saida.push_back(em_ordem_de_bytes(x));
    return json::Valor(std::move(saida));
  }
  return v;
}

std::expected<json::Valor, std::string> rpc_sincronia(const nuvem::Backend& b, std::string_view token,
                                                      std::string_view procedimento, const json::Valor& corpo) {
  plataforma::PedidoHttp p;
  p.metodo = "POST";
  p.url = fmt::format("{}/rest/v1/rpc/{}", b.endereco_base, procedimento);
  p.cabecalhos.emplace_back("apikey", b.chave_publica);
  p.cabecalhos.emplace_back("Authorization", fmt::format("Bearer {}", token));
  p.cabecalhos.emplace_back("Content-Type", "application/json");
  p.corpo = json::compacto(em_ordem_de_bytes(corpo));
  auto r = b.cliente->enviar(p);
  if (!r) return std::unexpected(std::move(r.error().texto));
  if (!nuvem::e_sucesso(r->status))
    return std::unexpected(fmt::format("{}: {} {}", procedimento, nuvem::status_com_frase(r->status), r->corpo));
  auto lido = json::ler(r->corpo);
  // An unreadable body still counts as success here, so a caller that needs a value has to check
  // its type.
  return lido ? std::move(*lido) : json::Valor();
}

}  // namespace vozelo::sincronia
