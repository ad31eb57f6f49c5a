// The choice of what goes up for transcription: a WAV below 2 MiB goes as it is; a larger one is
// compressed to FLAC (fixed blocks of 4096 samples) and goes as FLAC only when that is smaller. A failed
// compression logs one line and falls back to the WAV, so this never fails. Any thread; blocks for the
// time of the encoding.
#pragma once

#include <cstddef>
#include <string>

#include "plataforma/flac.hpp"

namespace vozelo::audio {

inline constexpr std::size_t kLimiteSemCompressao = 2 * 1024 * 1024;
inline constexpr unsigned kBlocoFlac = 4096;

struct AudioParaEnvio {
  std::string bytes;
  std::string nome;  // "vozelo.wav" or "vozelo.flac"
  std::string mime;  // "audio/wav" or "audio/flac"
};

// From a WAV kept by the caller (as the dictation keeps it for a pending save), copied only when it is what
// goes up; from a WAV given away, moved.
AudioParaEnvio preparar_envio_audio(const std::string& wav, plataforma::CodificadorFlac& flac);
AudioParaEnvio preparar_envio_audio(std::string&& wav, plataforma::CodificadorFlac& flac);

}  // namespace vozelo::audio
