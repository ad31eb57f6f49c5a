/*
 * Keeps the session in memory and in its file in step, with the account's quota beside it. Each
 * change to the session is made under the file's lock and raises a generation number. A renewal
 * starts from a copy of the session with its number and hands that number back at the end; if a
 * sign-in, sign-out or other change came between, the numbers differ and the renewal's outcome is
 * dropped.
 */
#include "conta/conta.hpp"

#include <mutex>

#include <fmt/format.h>

#include "base/tempo.hpp"
#include "lib/diario.hpp"

namespace vozelo::conta {

Conta::Conta(Dependencias d) : d_(std::move(d)) {}

void Conta::registrar(std::string_view linha) const {
  lib::registrar(d_.diario, linha);
}

void Conta::emitir(lib::Evento evento, const base::json::Valor& carga) const {
  // The callback is optional; without one the event is dropped.
  if (d_.emitir) d_.emitir(evento, carga);
}

std::int64_t Conta::agora_ms() const { return d_.agora_ms ? d_.agora_ms() : base::agora_em_ms(); }

std::uint64_t Conta::agora_em_segundos() const {
  const std::int64_t ms = agora_ms();
  // A negative time would become a huge number in the unsigned cast, so it counts as 0.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms / 1000);
}

void Conta::depois_de_entrar() const {
  if (d_.depois_de_entrar) d_.depois_de_entrar();
}

void Conta::carregar_do_arquivo() {
  // Declared outside the block so that the log line is written after the file's lock is released.
  SessaoLida lida;
  {
    // Held over both the read and the store; otherwise a sign-in between them would be overwritten
    // by the older file.
    std::lock_guard arquivo(trava_do_arquivo_);
    lida = ler_sessao_guardada(d_.pasta_de_dados, *d_.protecao);
    reabrir_ = lida.tentar_de_novo;
    sessao_.com([&](SessaoGuardada& g) {
      g.sessao = std::move(lida.sessao);
      ++g.geracao;
    });
  }
  if (lida.motivo)
    registrar(fmt::format("[conta] a sessao guardada nao abriu: {}; {}", *lida.motivo,
                          lida.tentar_de_novo ? "tento de novo quando o painel pedir a conta" : "sigo sem conta"));
}

bool Conta::reabrir_se_preciso() {
  SessaoLida lida;
  bool abriu = false;
  {
    std::lock_guard arquivo(trava_do_arquivo_);
    // Sign-in and sign-out clear this flag, so a late retry cannot replace a newer session. Of two
    // callers at once, the second waits for the lock and reads the file only if the first attempt
    // asked for another.
    if (!reabrir_) return false;
    lida = ler_sessao_guardada(d_.pasta_de_dados, *d_.protecao);
    reabrir_ = lida.tentar_de_novo;
    abriu = lida.sessao.has_value();
    // A retry that yields no session leaves the one in memory and its generation untouched.
    if (abriu)
      sessao_.com([&](SessaoGuardada& g) {
        g.sessao = std::move(lida.sessao);
        ++g.geracao;
      });
  }
  // Still locked: said once at the start already.
  if (lida.tentar_de_novo) return false;
  if (lida.motivo)
    registrar(fmt::format("[conta] a sessao guardada nao abriu de novo: {}; sigo sem conta", *lida.motivo));
  if (!abriu) return false;
  registrar("[conta] a sessao guardada abriu na nova tentativa");
  // Called with the file's lock released, so a callback that returns to the account does not meet
  // a lock held by its own thread.
  if (d_.depois_de_reabrir) d_.depois_de_reabrir();
  return true;
}

std::optional<Sessao> Conta::sessao() const {
  return sessao_.com([](const SessaoGuardada& g) { return g.sessao; });
}

std::optional<nuvem::Cota> Conta::cota() const { return cota_.copia(); }

std::pair<std::optional<Sessao>, std::optional<nuvem::Cota>> Conta::instantaneo() const {
  return sessao_.com([&](const SessaoGuardada& g) { return std::pair{g.sessao, cota_.copia()}; });
}

namespace {

// Whether two sessions are one account's: its id when both carry one, else its address.
bool mesma_conta(const Sessao& a, const Sessao& b) {
  // The address decides when either id is missing: a session with an id and one without are the
  // same account if their addresses match.
  if (!a.user_id.empty() && !b.user_id.empty()) return a.user_id == b.user_id;
  return a.email == b.email;
}

}  // namespace

std::expected<void, std::string> Conta::entrar(Sessao s) {
  std::lock_guard arquivo(trava_do_arquivo_);
  // A new sign-in makes the kept file obsolete, so the pending retry is cancelled.
  reabrir_ = false;
  auto gravou = gravar_sessao(d_.pasta_de_dados, s, *d_.protecao);
  // An earlier account's file must not come back at the next start in place of this sign-in.
  if (!gravou) apagar_sessao(d_.pasta_de_dados);
  const bool outra = sessao_.com([&](SessaoGuardada& g) {
    // Compared before the old session is overwritten. Having had no session counts as another
    // account.
    const bool outra_conta = !g.sessao || !mesma_conta(*g.sessao, s);
    g.sessao = std::move(s);
    ++g.geracao;
    return outra_conta;
  });
  // Signing in again to the same account keeps the quota already known.
  if (outra) cota_.trocar(std::nullopt);
  // A failed write does not undo the sign-in: the session is in memory, and the error tells the
  // caller that it was not kept on disk.
  return gravou;
}

void Conta::sair() {
  {
    std::lock_guard arquivo(trava_do_arquivo_);
    reabrir_ = false;
    apagar_sessao(d_.pasta_de_dados);
    sessao_.com([](SessaoGuardada& g) {
      g.sessao.reset();
      // Raised on sign-out too, so a renewal still under way cannot bring the session back.
      ++g.geracao;
    });
  }
  cota_.trocar(std::nullopt);
}

nuvem::Cota Conta::trocar_cota(nuvem::Cota c) {
  return cota_.com([&](std::optional<nuvem::Cota>& guardada) {
    // An answer that leaves `admin_dito` false keeps the stored pair: with true and true stored,
    // the result still has `admin` true, while the other fields come from `c`.
    if (!c.admin_dito && guardada) {
      c.admin = guardada->admin;
      c.admin_dito = guardada->admin_dito;
    }
    guardada = std::move(c);
    return *guardada;
  });
}

Conta::Copia Conta::copiar_com_geracao() const {
  // Session and number are taken in one call, so they belong together.
  return sessao_.com([](const SessaoGuardada& g) { return Copia{g.sessao, g.geracao}; });
}

bool Conta::aplicar_renovacao(std::uint64_t geracao, Sessao renovada, std::optional<std::string>& falha_ao_gravar) {
  std::lock_guard arquivo(trava_do_arquivo_);
  // If the copy was taken at 4 and a sign-out made it 5, the renewal is refused before the file or
  // the memory is touched.
  if (sessao_.com([](const SessaoGuardada& g) { return g.geracao; }) != geracao) return false;
  // Every other writer of the session holds the file's lock, so the session cannot change until the end.
  if (auto g = gravar_sessao(d_.pasta_de_dados, renovada, *d_.protecao); !g) falha_ao_gravar = std::move(g.error());
  sessao_.com([&](SessaoGuardada& g) {
    // Memory takes the renewed session even when the write failed; the caller then gets true
    // together with the text in `falha_ao_gravar`.
    g.sessao = std::move(renovada);
    ++g.geracao;
  });
  return true;
}

// Signs out only if `ainda_ela` accepts the session held now. The test and the removal share one
// hold of the file's lock, so no sign-in can slip between them and lose its file. False means
// nothing was changed.
template <class F>
bool Conta::encerrar_se(F&& ainda_ela) {
  std::lock_guard arquivo(trava_do_arquivo_);
  // Every other writer of the session holds the file's lock, so the session cannot change until the end.
  if (!sessao_.com([&](const SessaoGuardada& g) { return ainda_ela(g); })) return false;
  reabrir_ = false;
  apagar_sessao(d_.pasta_de_dados);
  sessao_.com([](SessaoGuardada& g) {
    g.sessao.reset();
    ++g.geracao;
  });
  // Signed out as by `sair`: the quota was that account's and must not be shown as anyone's.
  cota_.trocar(std::nullopt);
  return true;
}

bool Conta::encerrar_renovacao(std::uint64_t geracao) {
  return encerrar_se([&](const SessaoGuardada& g) { return g.geracao == geracao; });
}

bool Conta::encerrar_sessao_recusada(std::string_view access_token) {
  // Matches by token, not generation: if a renewal has already replaced the refused token, the
  // session stays.
  return encerrar_se([&](const SessaoGuardada& g) { return g.sessao && g.sessao->access_token == access_token; });
}

}  // namespace vozelo::conta
