/*
 * Adapts the account operations to the page: each command passes its arguments on and turns the
 * answer into a JSON value or an error text. Two helpers do this for operations that can fail, one
 * for those that yield the account's state and one for those that yield nothing. The text
 * transformation needs a token from the account before it calls the backend.
 */
#include "conta/comandos.hpp"

#include "conta/cota_atual.hpp"
#include "conta/entrada.hpp"
#include "conta/token.hpp"
#include "nuvem/transformar.hpp"

namespace vozelo::conta::comandos {
namespace {

Resultado estado(std::expected<EstadoDaConta, std::string> e) {
  if (!e) return std::unexpected(std::move(e.error()));
  return base::json::para_valor(*e);
}
// Success has nothing to report, so it is answered with a default-built `Valor`.
Resultado nada(std::expected<void, std::string> e) {
  if (!e) return std::unexpected(std::move(e.error()));
  return base::json::Valor();
}

}  // namespace

// The `conta::` qualifier picks the operation in the enclosing namespace; the bare name would also
// match the command being defined here.
Resultado conta_pedir_codigo(Conta& c, std::string_view email) { return nada(conta::conta_pedir_codigo(c, email)); }
Resultado conta_entrar(Conta& c, std::string_view email, std::string_view codigo) {
  return estado(conta::conta_entrar(c, email, codigo));
}
Resultado conta_entrar_senha(Conta& c, std::string_view email, std::string_view senha) {
  return estado(conta::conta_entrar_senha(c, email, senha));
}
Resultado conta_cadastrar(Conta& c, std::string_view email, std::string_view senha) {
  return estado(conta::conta_cadastrar(c, email, senha));
}
Resultado conta_confirmar_email(Conta& c, std::string_view email, std::string_view codigo) {
  return estado(conta::conta_confirmar_email(c, email, codigo));
}
Resultado conta_reenviar_confirmacao(Conta& c, std::string_view email) {
  return nada(conta::conta_reenviar_confirmacao(c, email));
}
Resultado conta_recuperar(Conta& c, std::string_view email) { return nada(conta::conta_recuperar(c, email)); }
Resultado conta_nova_senha(Conta& c, std::string_view email, std::string_view codigo, std::string_view senha) {
  return estado(conta::conta_nova_senha(c, email, codigo, senha));
}
Resultado conta_cota(Conta& c) { return conta::conta_cota(c); }
Resultado conta_estado(Conta& c) {
  // Before the page shows the sign-in: a kept session the keyring could not open at start may open now.
  (void)c.reabrir_se_preciso();
  // Read after the retry, so a session that has just opened is already in this answer.
  return base::json::para_valor(estado_da_conta(c));
}
Resultado conta_sair(Conta& c) { return base::json::para_valor(conta::conta_sair(c)); }

Resultado transformar_texto(Conta& c, std::string_view texto, std::string_view tipo) {
  // Without a token the backend is not called, and the page gets the same sentence whatever the
  // cause.
  auto token = token_valido(c);
  if (!token) return std::unexpected(std::string("Entre na sua conta pra usar os transforms."));
  auto t = nuvem::pedir_transformacao(c.backend(), *token, texto, tipo);
  if (!t) return std::unexpected(std::move(t.error()));
  return base::json::Valor(std::move(*t));
}

}  // namespace vozelo::conta::comandos
