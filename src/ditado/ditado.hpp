// The dictation driven by the hotkey: `iniciar_ditado` (the key went down from idle: target window,
// application in front, automatic-mode label, microphone, cue, media pause, "gravando", level loop),
// `soltar_ditado` (the key was let go: stop, drop what is too short or silent, hand the rest to the
// completion on a thread of its own), and `emitir_estado` ("vozelo:estado" to every window).
//
// Threads: the first two run on the hotkey event thread and block it while the audio thread answers (and
// for the start's bounded waits); `emitir_estado` on any thread. Locks are taken one at a time; none is held
// across the audio thread's answer, a file write or a wait.
#pragma once

#include "ditado/estado_do_ditado.hpp"
#include "nucleo/aplicativo.hpp"

namespace vozelo::ditado {

inline constexpr float kMenorGravacao = 0.35f;  // seconds; compared in single precision
inline constexpr std::chrono::milliseconds kEsperaDoMenuIniciar{120};
inline constexpr std::chrono::milliseconds kEsperaDoTeste{1000};
inline constexpr std::chrono::milliseconds kEsperaDoAudioNaSaida{1000};

void emitir_estado(nucleo::Aplicativo& app, const EstadoDoDitado& estado);

void iniciar_ditado(nucleo::Aplicativo& app);
void soltar_ditado(nucleo::Aplicativo& app);

// The program is ending while a recording runs (the tray's "Sair", the session's logout): the recording
// stops as at a release and, when it is worth sending, goes to the pending writer as a pending pair, which
// the next start lists as a failed, recoverable dictation; nothing is uploaded, since no answer could be
// pasted now. Called on the main thread before the loop ends; blocks for the audio thread's answer at most
// `kEsperaDoAudioNaSaida` (past it, `ServicosDoDitado::audio_preso` is set and there is no recording to keep).
void guardar_gravacao_na_saida(nucleo::Aplicativo& app);
// The clipboard as the program ends: a restore still pending after a paste is done at once (main thread,
// before the loop ends), so what the program hands on is the user's own content (`devolver_na_saida`).
void devolver_area_na_saida(nucleo::Aplicativo& app);

// How many recordings without an outcome stored (a dictation waiting for its answer, the recording the exit
// kept) are not on disk as a whole pair. Any thread; reads the disk.
std::size_t pares_fora_do_disco(const nucleo::AppState& estado);

// The hands-free lock engaged: "gravando" with `travado` true, only while a recording runs.
void emitir_estado_travado(nucleo::Aplicativo& app);

// A dictation records, transcribes or pastes, or the user's clipboard text is still to come back after a
// paste: nothing that would cut it short (an update's install and restart) may run now. Any thread.
bool ditado_em_curso(const nucleo::AppState& estado);

// The whole Unix seconds of the application's clock; 0 before 1970.
std::uint64_t segundos_agora(const nucleo::Aplicativo& app);

}  // namespace vozelo::ditado
