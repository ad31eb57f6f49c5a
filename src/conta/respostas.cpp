/*
 * Turns what the user typed and what the authentication server replied into values the sign-in
 * code can use. Replies are read in two layers: `ler_resposta_sessao` checks and parses the body,
 * then `sessao_da_resposta` makes a `Sessao` with an absolute expiry. Refusals go through
 * `ler_erro_gotrue` and `traduzir_erro_de_conta`, which choose a Portuguese sentence by error code
 * first, then by status and words in the message. Nothing here touches the account state; time and
 * log are passed in.
 */
#include "conta/respostas.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "lib/diario.hpp"

namespace vozelo::conta {

std::expected<std::string, std::string> validar_email(std::string_view digitado) {
  std::string e = base::minusculas(base::aparar(digitado));
  // A coarse screen on the trimmed, lower-cased text: "a@b" has an "@" but only 3 bytes, so it is
  // refused. The finer judgement is left to the server.
  if (e.find('@') == std::string::npos || e.size() < 5) return std::unexpected(std::string("Digite um e-mail válido."));
  return e;
}

std::string mensagem_sem_conexao(const plataforma::FalhaHttp& falha) {
  return fmt::format("Sem conexão com o servidor ({}).", falha.texto);
}

std::expected<RespostaSessao, std::string> ler_resposta_sessao(std::string_view corpo) {
  auto v = nuvem::ler_objeto_com(corpo, {"access_token", "refresh_token", "expires_in"});
  if (!v) return std::unexpected(std::move(v.error()));
  // `user` may be missing or null, but when it is an object it must have `id`. The prefix in the
  // error tells this missing key from one at the top level.
  if (const auto* u = v->membro("user"); u && u->objeto())
    if (auto falta = nuvem::chave_ausente(*u, {"id"})) return std::unexpected("no campo `user`: " + *falta);
  return base::json::ler_registro<RespostaSessao>(*v);
}

Sessao sessao_da_resposta(const RespostaSessao& r, std::string_view email, std::uint64_t agora) {
  Sessao s;
  s.access_token = r.access_token;
  s.refresh_token = r.refresh_token;
  // The server gives a lifetime, the session keeps an instant, both in seconds: `agora` 1000 with
  // `expires_in` 3600 gives 4600. The saturating sum keeps an enormous lifetime from wrapping
  // round to a moment in the past.
  s.expira_em = nuvem::somar_saturado(agora, r.expires_in);
  // The server's address wins over the one passed in, which only fills the gap when the reply has
  // none. Without `user`, `user_id` is left empty.
  s.email = r.user && r.user->email ? *r.user->email : std::string(email);
  s.user_id = r.user ? r.user->id : std::string();
  return s;
}

// A body that is not the expected JSON gives an empty error instead of a failure, so the
// translation can still go by the status alone.
ErroGoTrue ler_erro_gotrue(std::string_view corpo) {
  auto v = base::json::ler(corpo);
  if (!v || !v->objeto()) return {};
  auto e = base::json::ler_registro<ErroGoTrue>(*v);
  return e ? std::move(*e) : ErroGoTrue{};
}

std::string codigo_do_erro(std::string_view corpo) { return ler_erro_gotrue(corpo).error_code; }

std::string traduzir_erro_de_conta(int status, std::string_view corpo, const nuvem::Registrador& diario) {
  const ErroGoTrue e = ler_erro_gotrue(corpo);
  // The message can come in any of three fields; the first non-empty one is used. This is a
  // reference into `e`, which must stay alive while it is in use.
  const std::string& detalhe_original =
      !e.msg.empty() ? e.msg : !e.error_description.empty() ? e.error_description : e.message;
  const std::string detalhe = base::minusculas(detalhe_original);
  const auto tem = [&](std::string_view p) { return detalhe.find(p) != std::string::npos; };
  const std::string& c = e.error_code;

  // Codes are compared before any status because they are exact, while the rules further down
  // infer the cause from words in the message.
  if (c == "otp_expired") return "Esse código já venceu. Peça um novo.";
  if (c == "email_exists" || c == "user_already_exists") return "Já existe conta com esse e-mail. Entra com a sua senha.";
  if (c == "weak_password") return "Senha fraca. Use pelo menos 8 caracteres.";
  if (c == "same_password") return "Essa é a senha que você já usa. Escolhe outra.";
  if (c == "signup_disabled") return "Cadastro está fechado no momento.";
  if (c == "invalid_credentials") return "E-mail ou senha não batem.";
  if (c == "email_not_confirmed") return "Esse e-mail ainda não foi confirmado.";
  if (c == "over_email_send_rate_limit") return "Muitos e-mails seguidos. Espera um minuto e tenta de novo.";

  // A 400 with none of these words falls through to the general sentence at the end.
  if (status == 400) {
    if (tem("expired") || tem("invalid")) return "Código errado ou vencido. Confere o e-mail e tenta de novo.";
    if (tem("email")) return "Esse e-mail não parece válido.";
  }
  if (status == 403 && c == "otp_disabled") return "Entrada por código está desligada no projeto.";
  if (status == 429) return "Muitas tentativas seguidas. Espera um pouco.";

  static constexpr std::string_view kSemEmail =
      "Não consegui te mandar o e-mail agora. Tenta de novo daqui a pouco; se continuar assim, me chama.";
  if (c == "unexpected_failure" && (tem("send") || tem("mail"))) return std::string(kSemEmail);
  if (status >= 500 && status <= 599) {
    if (tem("send") || tem("mail")) return std::string(kSemEmail);
    return "O servidor tropeçou aqui. Tenta de novo em instantes.";
  }
  // Reached only when no rule matched: the user gets a general sentence, so the server's own text,
  // in its original case, is logged as the one trace of the cause.
  if (!detalhe_original.empty()) {
    const std::string linha = fmt::format("[conta] erro {} do servidor: {}", status, lib::texto_de_fora(detalhe_original));
    lib::registrar(diario, linha);
  }
  return "Não consegui completar isso agora. Tenta de novo em instantes.";
}

std::expected<Sessao, std::string> ler_resposta_de_sessao(const plataforma::RespostaHttp& r, std::string_view email,
                                                          std::uint64_t agora, const nuvem::Registrador& diario) {
  if (!nuvem::e_sucesso(r.status)) return std::unexpected(traduzir_erro_de_conta(r.status, r.corpo, diario));
  auto lida = ler_resposta_sessao(r.corpo);
  if (!lida) return std::unexpected(fmt::format("O servidor respondeu de um jeito que não entendi ({}).", lida.error()));
  return sessao_da_resposta(*lida, email, agora);
}

std::expected<std::optional<Sessao>, std::string> ler_resposta_de_cadastro(std::string_view corpo, std::string_view email,
                                                                           std::uint64_t agora) {
  // A session with a non-empty access token means the sign-up also signed the user in. Otherwise a
  // top-level `id` shows that the account was created and awaits confirmation, returned as a
  // success holding an empty optional. A body with neither is an error.
  if (auto r = ler_resposta_sessao(corpo); r && !r->access_token.empty())
    return std::optional<Sessao>(sessao_da_resposta(*r, email, agora));
  if (auto v = base::json::ler(corpo); v && v->objeto())
    if (const auto* id = v->membro("id"); id && id->texto() && !id->texto()->empty()) return std::optional<Sessao>();
  return std::unexpected(std::string("O servidor respondeu de um jeito que não entendi. Tenta de novo em instantes."));
}

}  // namespace vozelo::conta
