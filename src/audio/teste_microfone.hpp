// The level meter of a dictation and the panel's microphone test.
//
// `laco_nivel` sends the shared level as "vozelo:nivel" every 45 ms while a dictation records, then one
// last 0.0. `TesteDoMicrofone` is the microphone test: `ligar` opens the microphone and starts the one test
// thread, which sends the level, cuts the speech into snippets at pauses (more than 220 ms since the last
// loud poll) or at 1.1 s, and hands each snippet worth sending to `ao_cortar` (which starts the snippet's
// transcription as a task and does not wait); `desligar` ends it within one poll.
//
// Threads: `ligar` and `desligar` are called on the main thread (they are also safe from any thread, one at
// a time under an internal lock). At most one test thread exists: `ligar` first stops and joins a thread that
// is still ending (the test turned off and on again within one poll), so two loops never share the
// microphone. The sleeps of both loops go through `Dormir`, which returns early when the thread is asked to
// stop; time is read from the injected clock, so tests drive both by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "audio/canal_audio.hpp"
#include "base/json.hpp"
#include "base/tempo.hpp"

namespace vozelo::audio {

inline constexpr std::chrono::milliseconds kPeriodoDoNivel{45};
inline constexpr float kNivelDeFala = 0.18f;
inline constexpr std::chrono::milliseconds kPausaQueCorta{220};
inline constexpr std::chrono::milliseconds kTrechoMaisLongo{1100};
inline constexpr float kTrechoMaisCurto = 0.3f;  // seconds
inline constexpr int kTentativasDeReabrir = 3;
inline constexpr std::chrono::milliseconds kEsperaEntreTentativas{40};

inline constexpr std::string_view kTextoOcupado =
    "o microfone está ocupado com um ditado. Solta o atalho e tenta de novo.";
inline constexpr std::string_view kTextoFechouNoMeio =
    "o microfone fechou no meio do teste. Clica em tentar de novo.";
inline constexpr std::string_view kTextoSemThread = "não consegui iniciar o teste do microfone";

// Sends one event to every window.
using Emissor = std::function<void(std::string_view evento, const base::json::Valor& dados)>;
// Sleeps for the duration or until the stop is requested.
using Dormir = std::function<void(std::chrono::milliseconds, std::stop_token)>;

// The real sleep: the steady clock, cut short by a stop request.
void dormir_de_verdade(std::chrono::milliseconds duracao, std::stop_token parada);

// The level as an event payload: a number from 0.0 to 1.0 whatever the atomic holds.
base::json::Valor nivel_como_json(float nivel);

// The dictation's level loop: runs on its own thread until `em_ditado` is cleared.
void laco_nivel(const CanalAudio& canal, const std::atomic<bool>& em_ditado, const Emissor& emitir,
                const Dormir& dormir = dormir_de_verdade, std::stop_token parada = {});

struct DependenciasDoTeste {
  CanalAudio canal;
  std::atomic<bool>* em_ditado;              // the dictation is recording
  std::atomic<bool>* teste_microfone_ativo;  // the test is running
  std::function<std::string()> microfone;    // the settings' microphone, copied under the settings lock
  Emissor emitir;
  std::function<void(Gravacao)> ao_cortar;  // starts the snippet's transcription, without waiting
  base::Relogio* relogio = &base::relogio_do_sistema();
  Dormir dormir = dormir_de_verdade;
};

class TesteDoMicrofone {
 public:
  explicit TesteDoMicrofone(DependenciasDoTeste dependencias);
  ~TesteDoMicrofone();  // stops the test thread and waits for it
  TesteDoMicrofone(const TesteDoMicrofone&) = delete;
  TesteDoMicrofone& operator=(const TesteDoMicrofone&) = delete;

  // `mic_teste` with true: busy during a dictation (event only), nothing when already on, otherwise opens
  // the microphone and starts the thread. Failure: the audio error's text (after the event).
  std::expected<void, std::string> ligar();
  // `mic_teste` with false: clears the flag, asks the thread to stop, sends the level 0.0.
  void desligar();
  // Waits for the test thread to end (tests; the destructor).
  void aguardar_fim();
  // Waits at most `limite` until no test thread holds the microphone any more (it has stopped its recording
  // and is ending); true when none does. Any thread; does not take the test's lock, so a dictation that has
  // just cleared the flag can wait here while the thread finishes.
  bool aguardar_soltura(std::chrono::milliseconds limite);

 private:
  void laco(std::stop_token parada);

  void soltou();

  DependenciasDoTeste d_;
  std::mutex trava_da_soltura_;
  std::condition_variable soltura_;
  bool segurando_ = false;  // a test thread has the microphone (under trava_da_soltura_)
  std::mutex trava_;
  std::jthread linha_;
};

}  // namespace vozelo::audio
