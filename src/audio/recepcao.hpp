// What the capture callback does with one block: convert the device's samples to floats, mix each frame
// down to mono into the shared buffer `Captura`, and move the shared level.
//
// Thread contract: `receber_amostras` runs on the audio interface's capture thread. It takes the
// `Captura` lock once per block and allocates nothing while the buffer has room. The level is a relaxed
// atomic with one writer while a stream is open; readers (level thread, microphone test) never lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plataforma/captura.hpp"

namespace vozelo::audio {

struct Captura {
  std::mutex trava;
  std::vector<float> amostras;  // mono, at `taxa`, in arrival order
  std::uint32_t taxa = 0;
  // The first change of the device under the stream, when one came (set from the capture thread).
  std::optional<plataforma::MudancaDoMicrofone> mudanca;

  // Room for 8 seconds at the rate, so that a dictation of that length never allocates in the callback.
  explicit Captura(std::uint32_t taxa_do_dispositivo);
};

// The format's short name, as in "I32" or "F64".
std::string nome_do_formato(plataforma::FormatoDeAmostra formato);

float para_float(float amostra);
float para_float(std::int16_t amostra);   // s / 32767
float para_float(std::uint16_t amostra);  // (s - 32767.5) / 32767.5

// The level after one block with this peak and these sums: an instant rise to the target, a gradual fall
// (0.2 of the target, 0.8 of the current level). Always a number from 0.0 to 1.0.
float proximo_nivel(float atual, float pico, float soma_dos_quadrados, std::size_t contagem);

// One block of interleaved samples with `canais` channels; the last frame may be short and is still
// divided by the full channel count. A mono value that is not a number is kept as 0.0 and an infinite one
// as +-1.0, so nothing downstream (level, silence test, resampling, WAV) ever sees one.
void receber_amostras(Captura& captura, std::atomic<float>& nivel, std::uint16_t canais,
                      const plataforma::BlocoDeAmostras& bloco);

}  // namespace vozelo::audio
