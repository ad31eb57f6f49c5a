/*
 * Refreshing the quota takes a usable access token, one signed GET and a check of the reply. What
 * comes out goes through `publicar_cota`, which stores it in the account state before the windows
 * hear of it. A read that fails leaves the kept quota alone, so `conta_cota` can still answer with
 * the last one known.
 */
#include "conta/cota_atual.hpp"

#include <fmt/format.h>

#include "conta/token.hpp"
#include "lib/diario.hpp"

namespace vozelo::conta {

using namespace nuvem;

using namespace std::chrono_literals;

void publicar_cota(Conta& conta, const std::optional<nuvem::Cota>& cota) {
  if (!cota) return;
  // The event carries what `trocar_cota` returns, not `cota` itself, so the windows and the
  // account state agree on the `admin` flag.
  conta.emitir("vozelo:cota", base::json::para_valor(conta.trocar_cota(*cota)));
}

namespace {

std::expected<Cota, std::string> ler_do_servidor(Conta& conta, const std::string& token) {
  const auto& b = conta.backend();
  auto r = b.cliente->enviar(pedido_assinado(b, "GET", "/functions/v1/transcrever", token, nullptr, 10s));
  if (!r) return std::unexpected(r.error().texto);
  if (!e_sucesso(r->status)) return std::unexpected(recusa_do_servidor(r->status));
  auto v = base::json::ler(r->corpo);
  if (!v) return std::unexpected(std::move(v.error()));
  if (!v->objeto()) return std::unexpected(base::json::tipo_invalido(*v, "um objeto"));
  const base::json::Valor* c = v->membro("cota");
  if (!c || c->e_nulo()) return std::unexpected(std::string("resposta sem cota"));
  auto cota = ler_cota(*c);
  if (!cota) return std::unexpected("no campo `cota`: " + cota.error());
  return cota;
}

}  // namespace

void atualizar_cota(Conta& conta) {
  auto token = token_valido(conta);
  // No token ends the refresh without a log line; only a failed read is logged.
  if (!token) return;
  auto cota = ler_do_servidor(conta, *token);
  if (!cota) {
    conta.registrar(fmt::format("[cota] nao consegui ler: {}", lib::texto_de_fora(cota.error())));
    return;
  }
  publicar_cota(conta, *cota);
}

base::json::Valor conta_cota(Conta& conta) {
  atualizar_cota(conta);
  auto c = conta.cota();
  return c ? base::json::para_valor(*c) : base::json::Valor();
}

}  // namespace vozelo::conta
