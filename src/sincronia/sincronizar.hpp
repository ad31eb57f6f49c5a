// The synchronisation with the account: the dictionary, the styles and the text shortcuts exchanged with the
// account's copies (upload, download or nothing per kind, decided from the marks), the account's usage
// statistics merged in when it counts more dictations, the three lists reloaded and "vozelo:sincronizou"
// emitted when local data changed. Every outcome ends in the log through the account's logger.
//
// Threads: `sincronizar_ajustes` runs on a task and blocks on the backend and the disk; it holds no lock
// across a request. Per kind it holds the commit mutex of the kind's store from reading the local file
// through writing a downloaded one (so a save made meanwhile is either seen or comes after), and reloads the
// store under the same mutex, each `AppState` lock held only to swap a value in. The marks are written once,
// read-merge-write under `trava_de_marcas()`, keeping the newest local save per kind. `Sincronia` keeps runs
// to one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "base/registro.hpp"
#include "base/tarefas.hpp"

namespace vozelo::conta {
class Conta;
}
namespace vozelo::nucleo {
struct AppState;
}

namespace vozelo::sincronia {

// One row of `meus_ajustes`: every key required.
struct Remoto {
  std::string tipo;
  base::json::Valor dados;
  std::int64_t em = 0;
  bool operator==(const Remoto&) const = default;
};

// One whole run. Signed out (or the renewal failed): nothing is read, written, logged or emitted.
void sincronizar_ajustes(conta::Conta& conta, nucleo::AppState& estado);

// Runs one at a time: a request while a run is on schedules exactly one more run after it, however many
// requests arrive meanwhile. Any thread; runs go to the task runtime.
class Sincronia : public std::enable_shared_from_this<Sincronia> {
 public:
  Sincronia(base::Agendador& tarefas, std::function<void()> rodada)
      : tarefas_(tarefas), rodada_(std::move(rodada)) {}
  void pedir();

 private:
  void rodar();

  base::Agendador& tarefas_;
  std::function<void()> rodada_;
  std::mutex trava_;
  bool rodando_ = false;
  bool de_novo_ = false;
};

}  // namespace vozelo::sincronia

template <>
struct vozelo::base::json::Descricao<vozelo::sincronia::Remoto> {
  using R = vozelo::sincronia::Remoto;
  static constexpr auto campos = std::tuple{campo("tipo", &R::tipo), campo("dados", &R::dados), campo("em", &R::em)};
};

template <>
struct vozelo::base::json::Conversor<vozelo::sincronia::Remoto> {
  static std::expected<vozelo::sincronia::Remoto, std::string> ler(const Valor& v);
  static Valor escrever(const vozelo::sincronia::Remoto& r) { return para_valor(r); }
};
