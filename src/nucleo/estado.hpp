// The one shared state of the process, `AppState`, built once at the end of the setup step's loading and
// never replaced; and the process-wide values that live outside it.
//
// `AppState` is a plain struct: each member that changes after setup is a `Protegido<T>` with a mutex of its
// own, the flags are atomics. The members kept in a file (settings, automatic-mode map, styles, dictionary,
// text shortcuts) are stores (`base::Arquivado<T>`): a `Protegido<T>` plus the file's commit mutex, held
// around "write the file, then install the value" and taken before any value's lock. Locks are taken one at
// a time; where two are nested the order is the one list of `base::ordem` (the commit mutexes, then these
// values, then the account's in `conta::Conta`), checked in debug builds. The synced stores are bound to the
// synchronisation in `nucleo/lojas_sincronizadas`. No value's lock is held across a file write, a backend
// request or a wait.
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
#include "automatico/lugar.hpp"
#include "automatico/mapa_do_usuario.hpp"
#include "base/arquivado.hpp"
#include "base/protegido.hpp"
#include "dicionario/dicionario.hpp"
#include "dicionario/pacotes.hpp"
#include "estatisticas/estatisticas.hpp"
#include "estilos/estilo.hpp"
#include "notas/notas.hpp"
#include "lib/config.hpp"
#include "lib/fornecidos.hpp"
#include "nucleo/sinais_do_ditado.hpp"

namespace vozelo::conta {
class Conta;
}
namespace vozelo::audio {
struct ServicosDeAudio;
}
namespace vozelo::ditado {
struct ServicosDoDitado;
}
namespace vozelo::barra {
class Barra;
}

namespace vozelo::nucleo {

using base::Protegido;
using automatico::Lugar;
using lib::Config;
namespace ordem = base::ordem;

struct AppState {
  explicit AppState(std::filesystem::path caminho) : pasta{std::move(caminho)} {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // The data folder, as the handlers take it and as a path.
  lib::PastaDeDados pasta;
  const std::filesystem::path& pasta_de_dados = pasta.caminho;
  lib::GuardaDaConfig config{{.gravacao = ordem::gravacao_config, .valor = ordem::config}};
  Protegido<std::uintptr_t> janela_alvo;  // 0 = none
  Protegido<std::vector<Lugar>> lugares_visitados{{}, ordem::lugares_visitados};
  Protegido<Lugar> ultimo_app{{}, ordem::ultimo_app};
  Protegido<std::optional<std::pair<std::string, std::string>>> excecao_manual{{}, ordem::excecao_manual};  // (place key, style id)
  Protegido<::vozelo::estatisticas::Estatisticas> estatisticas{{}, ordem::estatisticas};
  base::Arquivado<::vozelo::dicionario::Dicionario> dicionario{
      {.gravacao = ordem::gravacao_dicionario, .valor = ordem::dicionario}};
  base::Arquivado<std::vector<::vozelo::estilos::Estilo>> estilos{
      {.gravacao = ordem::gravacao_estilos, .valor = ordem::estilos}};
  base::Arquivado<std::vector<::vozelo::atalhos::Atalho>> atalhos{
      {.gravacao = ordem::gravacao_atalhos, .valor = ordem::atalhos}};
  // The lookups of the corrections and of the shortcuts, built when their store's value is replaced.
  ::vozelo::dicionario::CorrecoesProntas correcoes_prontas;
  ::vozelo::atalhos::AtalhosProntos atalhos_prontos;
  // What "notas.json" last held when read or written here, so a save need not parse it again.
  ::vozelo::notas::NotasConhecidas notas_conhecidas;
  base::Arquivado<::vozelo::automatico::MapaDoUsuario> mapa_automatico{
      {.gravacao = ordem::gravacao_mapa_automatico, .valor = ordem::mapa_automatico}};
  // The kept session and quota with what the backend calls need (conta/conta.hpp); null in a host without
  // a backend. Set during setup, before the state is stored.
  std::shared_ptr<conta::Conta> conta;
  // The audio thread's channel, the capture facility and the microphone test (audio/comandos.hpp); null in a
  // host without audio. Built after `conta`, whose valid token the test's snippets use.
  std::shared_ptr<audio::ServicosDeAudio> audio;

  // The floating bar window (barra/barra.hpp); null in a host without windows.
  std::shared_ptr<barra::Barra> barra;

  SinaisDoDitado sinais;
  // The first-run presentation released dictation outside the program (see `ditado_liberado`).
  std::atomic<bool> liberado_fora{false};
  std::atomic<bool> janela_principal_focada{false};
  std::atomic<bool> sugestao_automatica_feita{false};  // the automatic-mode suggestion was made in this run
  // The dictation's services (ditado/servicos.hpp); null in a host without a dictation. Last: its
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
  // When the system started the process, before the program's own code ran; unset where it cannot tell.
  InstanteUnico partida_do_processo;
  std::atomic<bool> barra_agendada{false};
  // A tray host shows the icon (its "Abrir" and "Sair"); the panel offers the way out itself when not.
  std::atomic<bool> bandeja_presente{false};
};

ValoresDoProcesso& valores_do_processo();

// True when the first-run presentation is finished, or has released dictation outside the program.
bool ditado_liberado(const AppState& estado);

}  // namespace vozelo::nucleo
