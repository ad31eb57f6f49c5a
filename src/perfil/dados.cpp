/*
 * Reads the signed-in user's row and saves a new name, each with one signed request. Both take the
 * same path: get a token or stop, send, then tell a failed exchange from a refusing status before
 * treating the call as done.
 */
#include "perfil/dados.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "conta/token.hpp"

namespace vozelo::perfil {

using namespace std::chrono_literals;

std::expected<DadosDoPerfil, std::string> perfil_dados(conta::Conta& conta) {
  auto token = conta::token_valido(conta);
  if (!token) return std::unexpected(std::string("entre na sua conta."));
  const auto& b = conta.backend();
  // The query has no e-mail filter, so the reply may hold several rows; the loop below picks one.
  auto r = b.cliente->enviar(
      nuvem::pedido_assinado(b, "GET", "/rest/v1/perfis?select=nome,email,criado_em", *token, nullptr, 10s));
  if (!r) return std::unexpected(r.error().texto);
  if (!nuvem::e_sucesso(r->status)) return std::unexpected(nuvem::recusa_do_servidor(r->status));
  auto linhas = base::json::ler_de_texto<std::vector<DadosDoPerfil>>(r->corpo);
  if (!linhas) return std::unexpected(std::move(linhas.error()));
  const auto sessao = conta.sessao();
  // Left empty without a session or an e-mail, which makes the loop take the first row.
  const std::string email = sessao ? sessao->email : std::string();
  for (const auto& l : *linhas)
    if (email.empty() || base::igual_sem_caixa_ascii(l.email, email)) return l;
  return std::unexpected(std::string("não achei este perfil"));
}

std::string nome_como_salvo(std::string_view nome) {
  // Trimming comes before the cut, so leading spaces do not use up the 80 characters.
  const std::string limpo = base::utf8_saneado(base::aparar(nome));
  return std::string(base::cortar_em_pontos(limpo, 80));
}

std::expected<void, std::string> perfil_salvar_nome(conta::Conta& conta, std::string_view nome) {
  auto token = conta::token_valido(conta);
  if (!token) return std::unexpected(std::string("entre na sua conta."));
  base::json::Valor corpo{base::json::Objeto{}};
  // The name is normalised here, so callers may pass the text as typed. An empty result is sent
  // too.
  corpo.por("p_nome", nome_como_salvo(nome));
  const auto& b = conta.backend();
  auto r = b.cliente->enviar(nuvem::pedido_assinado(b, "POST", "/rest/v1/rpc/salvar_meu_nome", *token, &corpo, 10s));
  if (!r) return std::unexpected(r.error().texto);
  if (!nuvem::e_sucesso(r->status))
    return std::unexpected(fmt::format("não consegui salvar o nome ({})", nuvem::status_com_frase(r->status)));
  return {};
}

}  // namespace vozelo::perfil
