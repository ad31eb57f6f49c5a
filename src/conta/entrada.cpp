/*
 * Carries out the account operations the page asks for, each as local checks, one JSON request and
 * the reading of its reply. Input is checked before `postar`, so a bad e-mail, code or new
 * password costs no request. The paths that yield a `Sessao` meet in `concluir_entrada`, the one
 * place here that keeps it; up to then the tokens live only in local variables. A sign-up or
 * password sign-in still waiting for e-mail confirmation ends in `entrar_ou_confirmar` with no
 * session, and the page then sends the e-mailed code.
 */
#include "conta/entrada.hpp"

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "conta/respostas.hpp"
#include "lib/diario.hpp"
#include "conta/cota_atual.hpp"

namespace vozelo::conta {
namespace {

namespace json = base::json;

// The returned function holds `conta` by reference, so it must not outlive it. Here it is built as
// an argument and used during that call.
nuvem::Registrador diario_de(const Conta& conta) {
  return [&conta](std::string_view l) { conta.registrar(l); };
}

// Only a request that got no reply becomes an error here. A refusal by the server comes back as an
// ordinary response, so callers must look at its status before using the body.
std::expected<plataforma::RespostaHttp, std::string> postar(Conta& conta, std::string metodo, std::string_view caminho,
                                                            const json::Valor& corpo,
                                                            std::optional<std::string_view> token = std::nullopt) {
  const auto& b = conta.backend();
  auto r = b.cliente->enviar(nuvem::pedido_de_autenticacao(b, std::move(metodo), caminho, corpo, token));
  if (!r) return std::unexpected(mensagem_sem_conexao(r.error()));
  return std::move(*r);
}

// Status 2xx: done; otherwise the translated refusal.
std::expected<void, std::string> so_o_status(Conta& conta, const plataforma::RespostaHttp& r) {
  if (nuvem::e_sucesso(r.status)) return {};
  return std::unexpected(traduzir_erro_de_conta(r.status, r.corpo, diario_de(conta)));
}

// The length is counted on sanitised text with `contar_pontos`, not taken from `size()`: seven "ç"
// fill 14 bytes in UTF-8, and a byte count would let them past the limit of 8.
bool senha_curta(std::string_view senha) { return base::contar_pontos(base::utf8_saneado(senha)) < 8; }

constexpr std::string_view kSenhaCurta = "A senha precisa ter pelo menos 8 caracteres.";

}  // namespace

EstadoDaConta estado_da_conta(const Conta& conta) {
  // One call for both values: with `sessao()` and `cota()` apart, a sign-out or another sign-in
  // could fall between the two copies.
  auto [sessao, cota] = conta.instantaneo();
  EstadoDaConta e;
  e.entrou = sessao.has_value();
  if (sessao) e.email = sessao->email;
  e.cota = std::move(cota);
  return e;
}

EstadoDaConta concluir_entrada(Conta& conta, Sessao s) {
  if (auto gravou = conta.entrar(std::move(s)); !gravou)
    conta.registrar(fmt::format("[conta] entrei mas nao consegui guardar a sessao: {}", gravou.error()));
  // Must come after `entrar`, because the refresh asks for the kept session's token, and before
  // the status is built, so that the answer carries the new quota. The parameter `conta` does not
  // hide the namespace here: a name before `::` is looked up among namespaces and types only.
  conta::atualizar_cota(conta);
  conta.depois_de_entrar();
  return estado_da_conta(conta);
}

// An empty `s` means the account exists but its e-mail is unconfirmed: `entrou` stays false,
// `confirmar` is set, and nothing is kept. The address goes back as typed, not in the normalised
// form sent to the server.
EstadoDaConta entrar_ou_confirmar(Conta& conta, std::optional<Sessao> s, std::string_view email_digitado) {
  if (s) return concluir_entrada(conta, std::move(*s));
  EstadoDaConta e;
  e.email = std::string(email_digitado);
  e.confirmar = true;
  return e;
}

EstadoDaConta conta_sair(Conta& conta) {
  conta.sair();
  return EstadoDaConta{};
}

// Other characters are skipped, not refused, so a pasted "123 456" or "123-456" gives "123456",
// while "12345" and "1234567" both fail on the count.
std::expected<std::string, std::string> digitos_do_codigo(std::string_view codigo) {
  std::string d;
  for (const char c : codigo)
    if (c >= '0' && c <= '9') d += c;
  if (d.size() != 6) return std::unexpected(std::string("O código tem 6 números."));
  return d;
}

// Exchanges a code for a session without keeping it; the caller decides what to do with it. `tipo`
// must match the kind of e-mail that carried the code: "email" for signing in or confirming,
// "recovery" for a new password.
std::expected<Sessao, std::string> verificar_codigo(Conta& conta, std::string_view email, std::string_view codigo,
                                                    std::string_view tipo) {
  auto e = validar_email(email);
  if (!e) return std::unexpected(std::move(e.error()));
  auto d = digitos_do_codigo(codigo);
  if (!d) return std::unexpected(std::move(d.error()));
  json::Valor corpo{json::Objeto{}};
  corpo.por("type", tipo).por("email", *e).por("token", *d);
  auto r = postar(conta, "POST", "/auth/v1/verify", corpo);
  if (!r) return std::unexpected(std::move(r.error()));
  return ler_resposta_de_sessao(*r, *e, conta.agora_em_segundos(), diario_de(conta));
}

std::expected<void, std::string> conta_pedir_codigo(Conta& conta, std::string_view email) {
  auto e = validar_email(email);
  if (!e) return std::unexpected(std::move(e.error()));
  json::Valor corpo{json::Objeto{}};
  // With `create_user` true, an address without an account gets one, so the same request serves a
  // first entry and a later one.
  corpo.por("email", *e).por("create_user", true);
  auto r = postar(conta, "POST", "/auth/v1/otp", corpo);
  if (!r) return std::unexpected(std::move(r.error()));
  return so_o_status(conta, *r);
}

std::expected<EstadoDaConta, std::string> conta_entrar(Conta& conta, std::string_view email, std::string_view codigo) {
  auto s = verificar_codigo(conta, email, codigo, "email");
  if (!s) return std::unexpected(std::move(s.error()));
  return concluir_entrada(conta, std::move(*s));
}

std::expected<EstadoDaConta, std::string> conta_confirmar_email(Conta& conta, std::string_view email,
                                                                std::string_view codigo) {
  return conta_entrar(conta, email, codigo);
}

std::expected<EstadoDaConta, std::string> conta_entrar_senha(Conta& conta, std::string_view email,
                                                             std::string_view senha) {
  auto e = validar_email(email);
  if (!e) return std::unexpected(std::move(e.error()));
  // Only an empty password is stopped here. The minimum of 8 is for choosing a password; whether
  // an existing one is right is the server's to say.
  if (senha.empty()) return std::unexpected(std::string("Digite a senha."));
  json::Valor corpo{json::Objeto{}};
  corpo.por("email", *e).por("password", senha);
  auto r = postar(conta, "POST", "/auth/v1/token?grant_type=password", corpo);
  if (!r) return std::unexpected(std::move(r.error()));
  if (nuvem::e_sucesso(r->status)) {
    auto s = ler_resposta_de_sessao(*r, *e, conta.agora_em_segundos(), diario_de(conta));
    if (!s) return std::unexpected(std::move(s.error()));
    return entrar_ou_confirmar(conta, std::move(*s), email);
  }
  // An unconfirmed e-mail is not reported as an error: the confirmation is sent again and the page
  // is told to ask for the code. If the resend fails, the user still reaches that step and can ask
  // for another through `conta_reenviar_confirmacao`, so the failure is only logged.
  if (codigo_do_erro(r->corpo) == "email_not_confirmed") {
    if (auto reenvio = reenviar_email_de_cadastro(conta, *e); !reenvio)
      conta.registrar(fmt::format("[conta] reenvio da confirmacao na entrada: {}", reenvio.error()));
    return entrar_ou_confirmar(conta, std::nullopt, email);
  }
  return std::unexpected(traduzir_erro_de_conta(r->status, r->corpo, diario_de(conta)));
}

std::expected<EstadoDaConta, std::string> conta_cadastrar(Conta& conta, std::string_view email, std::string_view senha) {
  auto e = validar_email(email);
  if (!e) return std::unexpected(std::move(e.error()));
  if (senha_curta(senha)) return std::unexpected(std::string(kSenhaCurta));
  json::Valor corpo{json::Objeto{}};
  corpo.por("email", *e).por("password", senha);
  auto r = postar(conta, "POST", "/auth/v1/signup", corpo);
  if (!r) return std::unexpected(std::move(r.error()));
  if (!nuvem::e_sucesso(r->status)) return std::unexpected(traduzir_erro_de_conta(r->status, r->corpo, diario_de(conta)));
  // A successful sign-up may bring a session or just the created user; the optional in `lido`
  // tells them apart and `entrar_ou_confirmar` acts on it.
  auto lido = ler_resposta_de_cadastro(r->corpo, *e, conta.agora_em_segundos());
  if (!lido) return std::unexpected(std::move(lido.error()));
  return entrar_ou_confirmar(conta, std::move(*lido), email);
}

std::expected<void, std::string> reenviar_email_de_cadastro(Conta& conta, std::string_view email) {
  auto e = validar_email(email);
  if (!e) return std::unexpected(std::move(e.error()));
  json::Valor corpo{json::Objeto{}};
  corpo.por("type", "signup").por("email", *e);
  auto r = postar(conta, "POST", "/auth/v1/resend", corpo);
  if (!r) return std::unexpected(std::move(r.error()));
  return so_o_status(conta, *r);
}

std::expected<void, std::string> conta_reenviar_confirmacao(Conta& conta, std::string_view email) {
  return reenviar_email_de_cadastro(conta, email);
}

std::expected<void, std::string> conta_recuperar(Conta& conta, std::string_view email) {
  auto e = validar_email(email);
  if (!e) return std::unexpected(std::move(e.error()));
  json::Valor corpo{json::Objeto{}};
  corpo.por("email", *e);
  auto r = postar(conta, "POST", "/auth/v1/recover", corpo);
  if (!r) return std::unexpected(std::move(r.error()));
  return so_o_status(conta, *r);
}

std::expected<EstadoDaConta, std::string> conta_nova_senha(Conta& conta, std::string_view email, std::string_view codigo,
                                                           std::string_view senha) {
  // Checked before the code is verified, because verifying uses the code up: a short password
  // found afterwards would force the user to request another e-mail.
  if (senha_curta(senha)) return std::unexpected(std::string(kSenhaCurta));
  auto s = verificar_codigo(conta, email, codigo, "recovery");
  if (!s) return std::unexpected(std::move(s.error()));
  json::Valor corpo{json::Objeto{}};
  corpo.por("password", senha);
  // The recovery session is not kept yet, so its access token is handed over directly. If the
  // server refuses the password, that session is dropped and the account state stays as it was.
  auto r = postar(conta, "PUT", "/auth/v1/user", corpo, s->access_token);
  if (!r) return std::unexpected(std::move(r.error()));
  if (auto ok = so_o_status(conta, *r); !ok) return std::unexpected(std::move(ok.error()));
  return concluir_entrada(conta, std::move(*s));
}

}  // namespace vozelo::conta
