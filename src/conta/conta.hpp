// The account side of the program's state: the kept session (`sessao`) and the kept quota (`cota_atual`),
// each behind its own lock, with what the backend client needs to act on them (the backend, the data
// folder, the session protection, the event emitter, the log and the clock). The program builds one and
// every backend operation takes it; tests build their own with doubles.
//
// Locks, in their one order: the session file's lock → `sessao` → `cota_atual`, and the renewals' flight
// lock alone (the ranks `ordem::arquivo_da_sessao`, `sessao`, `cota`, `voo_de_renovacao` of
// base/protegido.hpp, checked in debug builds; they come after every `AppState` lock). The file's lock
// serialises every write or deletion of "sessao.bin" with the in-memory change that goes with it, so a
// sign-out, a sign-in and a renewal never leave the file and the memory disagreeing. `sessao` and
// `cota_atual` are `base::Protegido` values, held only to copy or replace a value; no lock is held across a
// request. The emitter and the log are called with no lock held. Every member may be called from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/protegido.hpp"
#include "lib/eventos.hpp"
#include "conta/sessao.hpp"
#include "nuvem/cota.hpp"
#include "nuvem/pedido.hpp"
#include "plataforma/protecao.hpp"

namespace vozelo::conta {

// Pushes an event with its payload to every window; failures are the emitter's to swallow.
using lib::Emissor;

struct Dependencias {
  nuvem::Backend backend;
  std::filesystem::path pasta_de_dados;
  std::shared_ptr<plataforma::ProtecaoDeSessao> protecao;
  Emissor emitir;                          // empty: nothing is emitted
  nuvem::Registrador diario;               // empty: the process log
  std::function<std::int64_t()> agora_ms;  // Unix milliseconds; empty: the system clock
  std::function<void()> depois_de_entrar;  // starts the settings synchronisation; empty: nothing
  // The kept session opened on a later try (`reabrir_se_preciso`): what the start does for it (the quota, the
  // synchronisation); empty: nothing.
  std::function<void()> depois_de_reabrir;
  std::string endereco_das_novidades;      // the release-notes feed's full address
};

// Why no access token came. Without `adiada`, there is no session to act for (signed out, or the renewal
// was refused and signed out). With it, the session is kept but could not be renewed just now (no connection,
// a time limit, a 5xx or an unreadable reply): `texto` says so to the user, in a short Portuguese sentence
// that begins "sem conexão", and the next call tries again.
struct SemToken {
  bool adiada = false;
  std::string texto;
};

class Conta {
 public:
  explicit Conta(Dependencias d);
  Conta(const Conta&) = delete;
  Conta& operator=(const Conta&) = delete;

  const nuvem::Backend& backend() const { return d_.backend; }
  const std::filesystem::path& pasta_de_dados() const { return d_.pasta_de_dados; }
  const std::string& endereco_das_novidades() const { return d_.endereco_das_novidades; }
  plataforma::ProtecaoDeSessao& protecao() const { return *d_.protecao; }
  void registrar(std::string_view linha) const;
  void emitir(lib::Evento evento, const base::json::Valor& carga) const;
  std::int64_t agora_ms() const;
  std::uint64_t agora_em_segundos() const;  // 0 before 1970
  void depois_de_entrar() const;

  // Start-up: the session of "sessao.bin", if any. A file that gives none is logged with the reason; when
  // the protection's key store was not up or locked, the file is tried again by `reabrir_se_preciso`.
  void carregar_do_arquivo();
  // The page asks for the account: a kept session that did not open for that reason is tried again first,
  // until it opens, fails for another reason, or the user signs in or out. True when it opened now (then
  // `depois_de_reabrir` has run). Blocks on the key store while a try is due.
  bool reabrir_se_preciso();

  // Copies.
  std::optional<Sessao> sessao() const;
  std::optional<nuvem::Cota> cota() const;

  // `sessao` and `cota_atual` copied together, session lock first (the account status).
  std::pair<std::optional<Sessao>, std::optional<nuvem::Cota>> instantaneo() const;

  // Writes "sessao.bin" and then keeps the session (a sign-in). The kept quota stays when the session before
  // was this same account's (a quota read that fails then answers with the one known), and is forgotten
  // otherwise: it was another account's, or nobody's known. The write's failure is returned after the
  // session is kept anyway; an earlier file is then deleted, so the next start is signed out.
  std::expected<void, std::string> entrar(Sessao s);
  // Deletes "sessao.bin", then clears the session and then the quota (the sign-out).
  void sair();

  // Keeps `c` as the quota and returns what is kept: a quota whose answer did not carry `admin` keeps the
  // flag known from the last one (only an answer that says false takes it away).
  nuvem::Cota trocar_cota(nuvem::Cota c);

  // What the renewal needs: the session together with the count of changes it belongs to.
  struct Copia {
    std::optional<Sessao> sessao;
    std::uint64_t geracao = 0;
  };
  Copia copiar_com_geracao() const;
  // Applies a renewal started from `geracao`, only if the session is still that one: writes the file and
  // keeps the renewed session. False when the session changed meanwhile (nothing is done).
  // `falha_ao_gravar` receives the write's failure text, if any.
  bool aplicar_renovacao(std::uint64_t geracao, Sessao renovada, std::optional<std::string>& falha_ao_gravar);
  // Signs out after a refused renewal started from `geracao`, only if the session is still that one, and
  // drops the kept quota as `sair` does. False when the session changed meanwhile.
  bool encerrar_renovacao(std::uint64_t geracao);
  // Signs out, as `sair` does, when the server refused `access_token` and it is still the kept session's
  // (a renewal or another sign-in since then wins). False when it was not.
  bool encerrar_sessao_recusada(std::string_view access_token);

  // Single flight of renewals (see conta/token.hpp).
  struct Voo {
    std::uint64_t geracao = 0;
    bool terminou = false;
    std::expected<std::string, SemToken> token = std::unexpected(SemToken{});
  };
  base::TravaOrdenada trava_de_voo{base::ordem::voo_de_renovacao};
  std::condition_variable_any voo_terminou;
  std::shared_ptr<Voo> voo_atual;  // under trava_de_voo

 private:
  // The session with the count of its changes.
  struct SessaoGuardada {
    std::optional<Sessao> sessao;
    std::uint64_t geracao = 0;
  };

  // Under the file's lock: signs out when `ainda_ela` says the kept session is still the one to end.
  template <class F>
  bool encerrar_se(F&& ainda_ela);

  Dependencias d_;
  base::TravaOrdenada trava_do_arquivo_{base::ordem::arquivo_da_sessao};
  bool reabrir_ = false;  // under trava_do_arquivo_
  base::Protegido<SessaoGuardada> sessao_{{}, base::ordem::sessao};
  base::Protegido<std::optional<nuvem::Cota>> cota_{{}, base::ordem::cota};
};

}  // namespace vozelo::conta
