// The key handler: every physical key event of the desktop reaches `tratar_tecla` (from two sources, so most
// events arrive twice). It keeps the set of held keys, decides when the dictation or the mode-switch
// combination becomes held or stops being held, and sends `EventoHotkey` messages to the hotkey event thread.
// It never consumes a key. When a combination made only of modifiers is released (and, while the first-run
// presentation is pending, whenever a Windows key goes down) it injects a Ctrl tap, so the system does not
// act on the lone modifier (Start menu, menu bar).
//
// The Ctrl tap comes back through the sources as ordinary key events. Those echoes are recognised (up to one
// press and one release per source within a short window after the tap) and ignored, so the program's own
// tap can never complete or end a combination: with ctrl+alt, releasing Ctrl first would otherwise feed a
// loop of taps, presses and releases into the application in front.
//
// While the panel captures a new combination (`suspender`), the handler only listens: it still follows the
// held keys and reports them, but sends no Apertou, Soltou or TrocarModo and taps nothing, so the keys the
// user holds to show a combination never start a dictation or switch the mode. A hold of the dictation
// combination that was never announced (it began during a capture, or the combination was installed while
// its keys were already held) ends silently too. Every key reported down is reported up, whatever
// combination is in force when it is released.
//
// Every message carries the instant the handler received its key event, read from an injectable monotonic
// clock, so the event thread measures holds and taps from when the keys moved, not from when it got to them.
//
// There is no process-wide handler: the composition root owns one (`nucleo::Aplicativo` makes its own on its
// clock; tests inject theirs) and hands it to the key sources, the commands and the settings.
//
// Threads: `tratar_tecla` runs on the key-source threads, the setters on the main thread or a command; one
// lock serialises them. The lock is released before the Ctrl tap is injected and before any message is
// sent. The handler writes no log line and touches no file or network.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/canal.hpp"
#include "base/tempo.hpp"
#include "hotkey/combinacao.hpp"
#include "plataforma/teclado.hpp"

namespace vozelo::hotkey {

using Instante = std::chrono::steady_clock::time_point;

struct EventoHotkey {
  enum class Tipo { apertou, soltou, tecla, trocar_modo };
  Tipo tipo = Tipo::apertou;
  std::string nome;   // Tecla only: the display name of the key
  bool baixa = false;  // Tecla only: the key went down
  Instante instante{};  // when the handler received the key event that caused the message

  static EventoHotkey apertou(Instante t) { return {Tipo::apertou, {}, false, t}; }
  static EventoHotkey soltou(Instante t) { return {Tipo::soltou, {}, false, t}; }
  static EventoHotkey trocar_modo(Instante t) { return {Tipo::trocar_modo, {}, false, t}; }
  static EventoHotkey tecla(std::string nome, bool baixa, Instante t) { return {Tipo::tecla, std::move(nome), baixa, t}; }
  bool operator==(const EventoHotkey&) const = default;
};

using CanalHotkey = base::Canal<EventoHotkey>;

// The display name of a virtual key ("Win", "Alt", "F8" ...), or nothing (letters, digits, F13 to F24, others).
std::optional<std::string> nome_da_tecla(TeclaVirtual tecla);

// Same tokens, ignoring order and repetition, and each token's alternatives ignoring order.
bool mesma_combinacao(const Combinacao& a, const Combinacao& b);
// Every token of `parte` is a token of `todo` (compared as sets, as above).
bool contida_em(const Combinacao& parte, const Combinacao& todo);

// What the program's own Ctrl tap will send back through the sources.
struct EcoDoCtrl {
  int descidas = 0;
  int subidas = 0;
  Instante ate{};
};

struct EstadoHotkey {
  Combinacao combinacao;
  std::optional<Combinacao> combinacao_modo;
  std::set<TeclaVirtual> teclas_apertadas;
  bool ativo = false;
  bool modo_ativo = false;
  bool outra_tecla = false;
  bool suspenso = false;  // a capture listens: no action is sent, nothing is tapped
  bool calado = false;    // the present hold of the dictation combination was never announced
  std::set<TeclaVirtual> anunciadas;  // keys whose press was reported and whose release is still due
  EcoDoCtrl eco;
};

enum class AcaoHotkey { apertou, soltou, trocar_modo };

// One key event applied to the state: the message it causes, if any. Called with the handler's lock held.
std::optional<AcaoHotkey> avancar_combinacao(EstadoHotkey& estado, TeclaVirtual tecla, bool baixa);

// How long after a tap its echo is expected, and how many copies of each event (one per source).
inline constexpr std::chrono::milliseconds kJanelaDoEco{300};
inline constexpr int kCopiasDoEco = 2;

class ManipuladorDeTeclas {
 public:
  explicit ManipuladorDeTeclas(const base::Relogio& relogio = base::relogio_do_sistema());
  ManipuladorDeTeclas(const ManipuladorDeTeclas&) = delete;
  ManipuladorDeTeclas& operator=(const ManipuladorDeTeclas&) = delete;

  // Validates and installs the dictation combination; false changes nothing. Also refused when the current
  // mode-switch combination would be contained in it (dictation would become impossible). The held keys are
  // kept, so their releases are still seen; a hold that was announced ends (Soltou), and a new combination
  // already held when it is installed stays silent until it is let go.
  bool definir_atalho(std::string_view texto);
  // A blank text clears the mode-switch combination (true). Otherwise it must parse, hold a modifier token,
  // and not be equal to or contained in the dictation combination; false changes nothing.
  bool definir_atalho_modo(std::string_view texto);

  void tratar_tecla(TeclaVirtual tecla, bool baixa);

  // Suspends the dictation and mode-switch combinations while a capture listens (true) or gives them back.
  void suspender(bool suspenso);

  // The sending end of the hotkey channel, set once: false (and the given end dropped) when already set.
  bool ligar_canal(std::shared_ptr<CanalHotkey> canal);
  void ligar_teclado(std::shared_ptr<plataforma::TecladoSimulado> teclado);
  // The process-wide "first-run presentation pending" flag; it must outlive the handler.
  void ligar_apresentacao(const std::atomic<bool>* apresentacao_pendente);

  EstadoHotkey copia_do_estado() const;

 private:
  const base::Relogio& relogio_;
  mutable std::mutex trava_;
  EstadoHotkey estado_;
  std::shared_ptr<CanalHotkey> canal_;
  std::shared_ptr<plataforma::TecladoSimulado> teclado_;
  std::atomic<const std::atomic<bool>*> apresentacao_{nullptr};
};

}  // namespace vozelo::hotkey
