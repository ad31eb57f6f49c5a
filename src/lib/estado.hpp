// The one shared state of the process, `AppState`, built once at the end of the setup step's loading and
// never replaced; and the three process-wide values that live outside it.
//
// `AppState` is a plain struct: each member that changes after setup is a `Protegido<T>` with a mutex of its
// own, the flags are atomics. Locks are taken one at a time; where two are nested the order is: places seen,
// settings, last application, manual exception, automatic-mode map, styles, dictionary, text shortcuts,
// statistics (the ranks of `ordem`, checked in debug builds); session, then quota (in `conta::Conta`). No lock is held across a file write, a backend request or a wait.
// Areas add their members here as they land.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "atalhos/atalhos.hpp"
#include "automatico/mapa_do_usuario.hpp"
#include "dicionario/dicionario.hpp"
#include "estatisticas/estatisticas.hpp"
#include "estilos/estilo.hpp"
#include "lib/config.hpp"

namespace vozelo::conta {
class Conta;
}
namespace vozelo::audio {
struct ServicosDeAudio;
}
namespace vozelo::ditado {
struct ServicosDoDitado;
}

namespace vozelo::lib {

// The ranks of the `AppState` locks that may nest, in their one order (a lock is only taken while every
// ranked lock the thread holds has a lower rank). 0: a lock that never nests with another.
namespace ordem {
inline constexpr int nenhuma = 0;
inline constexpr int lugares_visitados = 1;
inline constexpr int config = 2;
inline constexpr int ultimo_app = 3;
inline constexpr int excecao_manual = 4;
inline constexpr int mapa_automatico = 5;
inline constexpr int estilos = 6;
inline constexpr int dicionario = 7;
inline constexpr int atalhos = 8;
inline constexpr int estatisticas = 9;
}  // namespace ordem

// Debug builds keep, per thread, the ranks of the ranked locks it holds, and end the process with a message
// when a lock is taken while one of equal or higher rank is held (a mistake that could deadlock). Release
// builds do nothing.
namespace ordem_de_travas {
#ifdef NDEBUG
inline void entrar(int) {}
inline void sair(int) {}
#else
void entrar(int ordem);
void sair(int ordem);
#endif
}  // namespace ordem_de_travas

// A value behind its own mutex. `copia` takes the lock only to copy; `com` runs a short function on the
// value under the lock (the function must not take another `AppState` lock out of order, write a file or wait).
// `ordem` is the lock's rank (see `ordem`), checked in debug builds.
template <class T>
struct Protegido {
  mutable std::mutex trava;
  T valor{};
  int ordem = ordem::nenhuma;

  T copia() const {
    Travado t(*this);
    return valor;
  }
  void trocar(T novo) {
    Travado t(*this);
    valor = std::move(novo);
  }
  template <class F>
  decltype(auto) com(F&& f) {
    Travado t(*this);
    return std::forward<F>(f)(valor);
  }
  template <class F>
  decltype(auto) com(F&& f) const {
    Travado t(*this);
    return std::forward<F>(f)(valor);
  }

 private:
  // The rank is checked before the mutex is taken, so taking it twice on one thread ends with the message
  // instead of hanging.
  struct Travado {
    explicit Travado(const Protegido& p) : p_(p) {
      ordem_de_travas::entrar(p_.ordem);
      p_.trava.lock();
    }
    ~Travado() {
      p_.trava.unlock();
      ordem_de_travas::sair(p_.ordem);
    }
    Travado(const Travado&) = delete;
    Travado& operator=(const Travado&) = delete;
    const Protegido& p_;
  };
};

// An application a dictation went to: executable name in lower case and window title.
struct Lugar {
  std::string exe;
  std::string titulo;
  bool operator==(const Lugar&) const = default;
};

struct AppState {
  explicit AppState(std::filesystem::path pasta) : pasta_de_dados(std::move(pasta)) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const std::filesystem::path pasta_de_dados;
  Protegido<Config> config{{}, {}, ordem::config};
  Protegido<std::uintptr_t> janela_alvo;  // 0 = none
  Protegido<std::vector<Lugar>> lugares_visitados{{}, {}, ordem::lugares_visitados};
  Protegido<Lugar> ultimo_app{{}, {}, ordem::ultimo_app};
  Protegido<std::optional<std::pair<std::string, std::string>>> excecao_manual{{}, {}, ordem::excecao_manual};  // (place key, style id)
  Protegido<::vozelo::estatisticas::Estatisticas> estatisticas{{}, {}, ordem::estatisticas};
  Protegido<::vozelo::dicionario::Dicionario> dicionario{{}, {}, ordem::dicionario};
  Protegido<std::vector<::vozelo::estilos::Estilo>> estilos{{}, {}, ordem::estilos};
  Protegido<std::vector<::vozelo::atalhos::Atalho>> atalhos{{}, {}, ordem::atalhos};
  Protegido<::vozelo::automatico::MapaDoUsuario> mapa_automatico{{}, {}, ordem::mapa_automatico};
  // The kept session and quota with what the backend calls need (conta/conta.hpp); null in a host without
  // a backend. Set during setup, before the state is stored.
  std::shared_ptr<conta::Conta> conta;
  // The audio thread's channel, the capture facility and the microphone test (audio/comandos.hpp); null in a
  // host without audio. Built after `conta`, whose valid token the test's snippets use.
  std::shared_ptr<audio::ServicosDeAudio> audio;

  std::atomic<bool> em_ditado{false};
  std::atomic<bool> travado{false};
  std::atomic<bool> fora_do_app{false};
  std::atomic<bool> teste_microfone_ativo{false};
  std::atomic<bool> musica_pausada{false};
  std::atomic<bool> liberado_fora{false};
  std::atomic<bool> janela_principal_focada{false};
  std::atomic<bool> sugestao_automatica_feita{false};  // the automatic-mode suggestion was made in this run
  // The dictation's services (app/ditado/servicos.hpp); null in a host without a dictation. Last: its
  // threads are joined before the members they use go.
  std::shared_ptr<ditado::ServicosDoDitado> ditado;
};

// A monotonic instant that is set at most once (the first `marcar` wins). Any thread.
class InstanteUnico {
 public:
  // True when this call set it.
  bool marcar(std::chrono::steady_clock::time_point t) {
    std::int64_t esperado = 0;
    const std::int64_t v = std::max<std::int64_t>(1, t.time_since_epoch().count());
    return valor_.compare_exchange_strong(esperado, v);
  }
  std::optional<std::chrono::steady_clock::time_point> ler() const {
    const std::int64_t v = valor_.load();
    if (v == 0) return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(v));
  }

 private:
  std::atomic<std::int64_t> valor_{0};
};

// The process-wide values outside `AppState`. The program has one (`valores_do_processo`); tests make their own.
struct ValoresDoProcesso {
  std::atomic<bool> apresentacao_pendente{false};
  std::atomic<bool> front_montado{false};
  InstanteUnico inicio_do_processo;
};

ValoresDoProcesso& valores_do_processo();

// True when the first-run presentation is finished, or has released dictation outside the program.
bool ditado_liberado(const AppState& estado);

}  // namespace vozelo::lib
