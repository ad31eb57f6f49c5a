// The flags the dictation shares with the rest of the program, held once in `AppState` (`sinais`). Atomics:
// any thread reads them; beside each, who writes it.
#pragma once

#include <atomic>

namespace vozelo::nucleo {

struct SinaisDoDitado {
  // A recording runs: set by the start, cleared by the release. The level loop and the microphone test read it.
  std::atomic<bool> em_ditado{false};
  // Dictations between their start and the end of their completion (paste included): `em_ditado` ends at
  // the release, while the transcription and the paste still run. The updater waits for this to reach 0.
  std::atomic<int> ditados_em_curso{0};
  // The hands-free lock is engaged. One writer, the hotkey event thread (hotkey/laco_eventos.hpp), after every
  // message it handles (after the release when it stops a recording); the dictation only reads it.
  std::atomic<bool> travado{false};
  // The latest dictation started outside the program's own windows: set by the start.
  std::atomic<bool> fora_do_app{false};
  // A microphone test runs: set and cleared by the test; a dictation's start clears it and waits for the test
  // to let the microphone go.
  std::atomic<bool> teste_microfone_ativo{false};
  // The start paused the media that was playing; the release resumes it.
  std::atomic<bool> musica_pausada{false};
};

}  // namespace vozelo::nucleo
