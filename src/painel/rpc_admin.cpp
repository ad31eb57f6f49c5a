/*
 * Builds the signed POST for a named procedure and reduces the result of an exchange to either a
 * body or a message. The parameters are put in name order before signing, so the bytes sent do not
 * depend on the order in which the caller added them.
 */
#include "painel/rpc_admin.hpp"

#include <algorithm>

namespace vozelo::painel {

base::json::Valor em_ordem_de_bytes(base::json::Valor v) {
  // Members with equal names keep their relative order, since the sort is stable.
  if (base::json::Objeto* o = v.objeto()) {
    for (auto& [chave, valor] : *o) valor = em_ordem_de_bytes(std::move(valor));
    // std::string compares its chars as unsigned, so this is byte order whatever the platform's char.
    std::stable_sort(o->begin(), o->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  } else if (base::json::Lista* l = v.lista()) {
    // The elements keep their positions; just the objects inside them are sorted.
    for (auto& x : *l) x = em_ordem_de_bytes(std::move(x));
  }
  return v;
}

plataforma::PedidoHttp pedido_rpc_admin(const nuvem::Backend& b, std::string_view token, std::string_view nome,
                                        base::json::Valor parametros) {
  const base::json::Valor corpo = em_ordem_de_bytes(std::move(parametros));
  return nuvem::pedido_assinado(b, "POST", "/rest/v1/rpc/" + std::string(nome), token, &corpo, kLimiteDoRpc);
}

std::expected<std::string, std::string> corpo_do_rpc(std::expected<plataforma::RespostaHttp, plataforma::FalhaHttp> r) {
  if (!r) return std::unexpected(std::move(r.error().texto));
  // Tested before the general check, which would otherwise turn these two into the plain server
  // refusal.
  if (r->status == 401 || r->status == 403) return std::unexpected(std::string(kContaNaoEAdmin));
  if (!nuvem::e_sucesso(r->status)) return std::unexpected(nuvem::recusa_do_servidor(r->status));
  return std::move(r->corpo);
}

}  // namespace vozelo::painel
