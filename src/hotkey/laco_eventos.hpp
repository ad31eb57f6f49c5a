// The hotkey event thread: reads the key handler's messages and turns them into dictation actions. A hold
// of 350 ms or more is push-to-talk (recording from the press to the release); a shorter tap keeps recording
// and opens a 450 ms window in which a second press locks hands-free recording until the next press; without
// it the recording stops. Every press and release of a key of the dictation combination is logged and sent
// to the pages ("vozelo:tecla").
//
// Holds and windows are measured on the instants the handler stamped on its messages, so a start that
// blocks this thread (a microphone slow to open) does not turn a tap into a hold: queued messages are then
// handled in order with their own times. A message stamped at or after the end of the second-press window
// first ends it (the recording stops), then is handled as if nothing were recording; otherwise the end of
// the window is seen when a 25 ms wait runs out.
//
// Threads: `laco_eventos_hotkey` runs on the calling thread until its input closes; the dictation calls run
// on it. `travado` is written after every message or wait (after the call when it stops a recording).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <variant>

#include "base/json.hpp"
#include "lib/diario.hpp"
#include "lib/eventos.hpp"
#include "hotkey/acoes_do_ditado.hpp"
#include "hotkey/manipulador.hpp"

namespace vozelo::hotkey {

enum class FaseDoAtalho { parado, segurando, esperando_segundo_toque, travado };

inline constexpr std::chrono::milliseconds kMaiorToque{349};
inline constexpr std::chrono::milliseconds kJanelaDoSegundoToque{450};
inline constexpr std::chrono::milliseconds kEsperaNoToque{25};
inline constexpr std::chrono::seconds kEsperaLonga{600};

// Where the thread gets its messages and its time.
class EntradaDoLaco {
 public:
  struct Esgotou {};
  struct Fechou {};
  using Recebido = std::variant<EventoHotkey, Esgotou, Fechou>;

  virtual ~EntradaDoLaco() = default;
  virtual Instante agora() = 0;
  // The next message, or Esgotou once `prazo` has come, or Fechou when the input is closed and empty.
  // `prazo` = nothing waits without limit.
  virtual Recebido receber(std::optional<Instante> prazo) = 0;
};

// The hotkey channel on the steady clock (the clock the key handler stamps with).
class EntradaDoCanal final : public EntradaDoLaco {
 public:
  explicit EntradaDoCanal(std::shared_ptr<CanalHotkey> canal) : canal_(std::move(canal)) {}
  Instante agora() override { return std::chrono::steady_clock::now(); }
  Recebido receber(std::optional<Instante> prazo) override;

 private:
  std::shared_ptr<CanalHotkey> canal_;
};

using lib::Emissor;
using Registrar = lib::Registrador;

struct DependenciasDoLaco {
  AcoesDoDitado& acoes;
  std::atomic<bool>& travado;
  Emissor emitir;          // to every window; failures are the emitter's to swallow
  Registrar registrar;     // the log; empty = `escrever_no_diario`
};

void laco_eventos_hotkey(EntradaDoLaco& entrada, DependenciasDoLaco deps);

// The thread on the channel; it ends when the channel is closed.
std::jthread iniciar_laco_eventos_hotkey(std::shared_ptr<CanalHotkey> canal, DependenciasDoLaco deps);

}  // namespace vozelo::hotkey
