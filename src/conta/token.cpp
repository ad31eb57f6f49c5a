/*
 * Hands out an access token that is still good, renewing the kept session over the network when it
 * is not. Each request copies the session together with its generation number, which later decides
 * whether a renewal may be applied and whether a waiting caller may share its outcome. One step
 * sends the request and sorts the reply, the next applies that outcome to the account, and the
 * outer loop makes callers that arrive during a renewal wait for it. The network call runs with
 * the flight lock released.
 */
#include "conta/token.hpp"

#include <fmt/format.h>

#include "conta/respostas.hpp"
#include "lib/diario.hpp"

namespace vozelo::conta {
namespace {

enum class Desfecho { renovada, adiada, recusada };

struct Renovacao {
  Desfecho desfecho;
  std::optional<Sessao> sessao;
  std::string falha;      // for the log
  std::string ao_usuario;  // put off: what the caller may show
};

constexpr std::string_view kNaoRenovouAgora = "sem conexão: o servidor não renovou a sua sessão agora";

std::string sem_conexao(const plataforma::FalhaHttp& f) {
  return f.tempo_esgotado ? std::string("sem conexão: o servidor não respondeu a tempo")
                          : fmt::format("sem conexão ({})", f.texto);
}

// 408 and 429 speak of time and load, not of the token, so they must not end the session: 400 and
// 401 give true, 429 and 503 give false.
bool recusa_o_token(int status) { return status >= 400 && status <= 499 && status != 408 && status != 429; }

// Only sorts the result into an outcome; the kept session is changed by the caller, after the
// generation check.
Renovacao renovar(Conta& conta, const Sessao& atual) {
  if (atual.refresh_token.empty()) return {Desfecho::recusada, {}, "Sessão sem refresh token.", {}};
  base::json::Valor corpo{base::json::Objeto{}};
  corpo.por("refresh_token", atual.refresh_token);
  const auto& b = conta.backend();
  auto r = b.cliente->enviar(
      nuvem::pedido_de_autenticacao(b, "POST", "/auth/v1/token?grant_type=refresh_token", corpo));
  if (!r) return {Desfecho::adiada, {}, mensagem_sem_conexao(r.error()), sem_conexao(r.error())};
  if (!nuvem::e_sucesso(r->status)) {
    const std::string texto = traduzir_erro_de_conta(r->status, r->corpo, [&](std::string_view l) { conta.registrar(l); });
    if (recusa_o_token(r->status)) return {Desfecho::recusada, {}, texto, {}};
    return {Desfecho::adiada, {}, texto, fmt::format("{} (erro {})", kNaoRenovouAgora, r->status)};
  }
  auto lida = ler_resposta_sessao(r->corpo);
  if (!lida) return {Desfecho::adiada, {}, lida.error(), fmt::format("{} (resposta que não entendi)", kNaoRenovouAgora)};
  Sessao nova;
  nova.access_token = lida->access_token;
  nova.refresh_token = lida->refresh_token;
  // With a clock of 1000 and `expires_in` 3600 the expiry is 4600, and `pedir_token` renews from
  // 4480 on. The saturating sum keeps a huge lifetime from wrapping into a time already past.
  nova.expira_em = nuvem::somar_saturado(conta.agora_em_segundos(), lida->expires_in);
  // The reply may leave out the user or the address; the old values carry over so that a renewal
  // does not blank them.
  nova.email = lida->user && lida->user->email ? *lida->user->email : atual.email;
  nova.user_id = lida->user ? lida->user->id : atual.user_id;
  return {Desfecho::renovada, std::move(nova), {}, {}};
}

// The renewal of the session of `geracao`, with its effects. The token, or why there is none.
std::expected<std::string, SemToken> renovar_e_aplicar(Conta& conta, const Sessao& atual, std::uint64_t geracao) {
  Renovacao r = renovar(conta, atual);
  switch (r.desfecho) {
    case Desfecho::renovada: {
      // Copied first, because the session is moved away in the call below.
      std::string token = r.sessao->access_token;
      std::optional<std::string> falha_ao_gravar;
      // Another sign-in or a sign-out came first; this caller started for a session that is gone.
      if (!conta.aplicar_renovacao(geracao, std::move(*r.sessao), falha_ao_gravar)) return std::unexpected(SemToken{});
      if (falha_ao_gravar)
        conta.registrar(fmt::format("[conta] renovei a sessao mas nao consegui guarda-la: {}", *falha_ao_gravar));
      return token;
    }
    case Desfecho::adiada:
      conta.registrar(fmt::format("[conta] nao consegui renovar a sessao agora, ela continua: {}", lib::texto_de_fora(r.falha)));
      return std::unexpected(SemToken{true, std::move(r.ao_usuario)});
    case Desfecho::recusada:
      conta.registrar(fmt::format("[conta] nao consegui renovar a sessao: {}", lib::texto_de_fora(r.falha)));
      // The event goes out only if this call really ended the session, so a newer sign-in is not
      // announced as a sign-out.
      if (conta.encerrar_renovacao(geracao)) conta.emitir("vozelo:conta", base::json::Valor());
      return std::unexpected(SemToken{});
  }
  return std::unexpected(SemToken{});
}

}  // namespace

std::optional<std::string> token_valido(Conta& conta) {
  auto t = pedir_token(conta);
  if (!t) return std::nullopt;
  return std::move(*t);
}

void sessao_desconhecida(Conta& conta, std::string_view token) {
  if (!conta.encerrar_sessao_recusada(token)) return;
  conta.registrar("[conta] o servidor nao conhece mais a sessao; saindo");
  conta.emitir("vozelo:conta", base::json::Valor());
}

std::expected<std::string, SemToken> pedir_token(Conta& conta) {
  for (;;) {
    auto [sessao, geracao] = conta.copiar_com_geracao();
    if (!sessao) return std::unexpected(SemToken{});
    // The margin is added to the clock, not taken from the expiry: the fields are unsigned, and an
    // expiry of 0 minus 120 would wrap to a huge time and pass as valid. At 1000, an expiry of
    // 1121 is still used and 1120 is renewed.
    if (!sessao->access_token.empty() && conta.agora_em_segundos() + kMargemDeRenovacao < sessao->expira_em)
      return sessao->access_token;

    std::unique_lock t(conta.trava_de_voo);
    // This copy of the shared pointer keeps the flight alive after its owner clears `voo_atual`,
    // so a waiter that wakes late can still read the outcome.
    if (auto voo = conta.voo_atual) {
      conta.voo_terminou.wait(t, [&] { return voo->terminou; });
      if (voo->geracao == geracao) return voo->token;
      continue;  // that flight renewed another session; look again
    }
    auto voo = std::make_shared<Conta::Voo>();
    voo->geracao = geracao;
    conta.voo_atual = voo;
    t.unlock();

    // Stands if the renewal throws: this caller and the waiters are told to try later, not to sign
    // in again.
    std::expected<std::string, SemToken> token = std::unexpected(SemToken{true, std::string(kNaoRenovouAgora)});
    try {
      token = renovar_e_aplicar(conta, *sessao, geracao);
    } catch (...) {
      // The waiters must be released whatever happens; the session stays as it was.
    }

    // The outcome, the flag and the cleared slot change under one lock, so nobody can find a
    // finished flight still in the slot or wake to a missing outcome.
    t.lock();
    voo->token = token;
    voo->terminou = true;
    conta.voo_atual.reset();
    t.unlock();
    conta.voo_terminou.notify_all();
    return token;
  }
}

}  // namespace vozelo::conta
