// The completion of a dictation: mode, instruction and vocabulary; the recording's pending pair, on its way
// to disk from here on; the valid token (without one the dictation ends kept and failed: a renewal that
// could not reach the server says so, a session that is gone asks for a sign-in); the upload (retried once,
// same key, when the connection failed); then either the failure (the recording listed as pending where it
// makes sense, its pair removed otherwise; a session the server no longer knows signs out once it is listed)
// or the text: clean-up, corrections, shortcuts, "colando", history
// (the pair removed once the text is there), statistics, places seen and the automatic-mode suggestion, the
// hands-free re-focus, the paste, "vozelo:ditado" and idle.
//
// Every completion ends with exactly one terminal state ("erro" or "ocioso"), whatever fails: an exception
// or a path that ends without one emits "erro". A text that is blank after the clean-up, corrections
// and shortcuts ends like a blank transcript: idle, nothing stored, counted or pasted. After the terminal
// state, when another recording runs meanwhile, "gravando" is announced again.
//
// Threads: a thread of its own per completion, so none waits behind another; it blocks for the token, the
// upload, the disk and the paste. Locks are taken one at a time; the history mutex is never held with an
// `AppState` lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ditado/servicos.hpp"
#include "audio/canal_audio.hpp"
#include "nucleo/aplicativo.hpp"

namespace vozelo::ditado {

inline constexpr std::string_view kEntreParaDitar = "entre na sua conta pra ditar. É de graça, e leva um minuto.";
inline constexpr std::string_view kAudioGuardado = ". Guardei o áudio: dá pra recuperar na lista de ditados.";
inline constexpr std::string_view kAudioPerdido = ". Não consegui guardar o áudio, então este ditado se perdeu.";
inline constexpr std::string_view kSemConexao = "sem conexão";

void concluir_ditado(nucleo::Aplicativo& app, audio::Gravacao gravacao, bool travado_na_soltura,
                     plataforma::IdDeJanela alvo);

// The failure's text, then whether the recording was kept or is gone (one full stop between them).
std::string mensagem_audio_guardado(std::string_view falha, bool guardado);

// The reply's control and direction characters taken out, the text chain, the dictionary corrections (under
// its lock), then the text shortcuts (under theirs).
std::string texto_final(nucleo::AppState& estado, std::string_view transcrito);

// The number of non-empty pieces between Unicode white space.
std::size_t contar_palavras(std::string_view texto);

struct Envio {
  float segundos = 0.0f;
  std::string vocabulario;
  std::string instrucao;
  bool limpar = false;
  std::string modelo_stt;
  std::string modelo_limpeza;
};

// What goes up with the recording: the mode's instruction (automatic mode's choice included), the
// dictionary's vocabulary, the clean-up flag and the models, read now from the state.
Envio envio_do_ditado(nucleo::AppState& estado, float segundos);

class PendenteDoEnvio;

// The recording's pending pair, queued for the pending writer (written inline when it has none). Its id
// counts as without an outcome (`ServicosDoDitado::pares_sem_desfecho`) from here on; `ao_gravar`, when
// given, is logged once the pair is on disk. With `devolver_memoria` (a long recording) the writer hands the
// freed memory back once the pair is on disk.
std::shared_ptr<PendenteDoEnvio> comecar_pendente(nucleo::Aplicativo& app, nucleo::AppState& estado,
                                                  ServicosDoDitado& s, std::shared_ptr<const std::string> wav,
                                                  const Envio& envio, std::string ao_gravar = {},
                                                  bool devolver_memoria = false);

// Keeps a failed recording: waits for its pair, written beside the upload, then lists it in the history
// with the failure; true when the pair is on disk (a listing that fails is logged, and the next start-up
// lists the pair instead).
bool guardar_pendente(nucleo::AppState& estado, PendenteDoEnvio& pendente, std::string_view falha, std::uint64_t ms);

}  // namespace vozelo::ditado
