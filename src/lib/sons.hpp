// The cue sounds, synthesised on first use as 16-bit mono PCM at 44,100 Hz, wrapped in a WAV header in
// memory and played without waiting. Each cue is built once per process (concurrent first requests wait for
// the one build) and kept to the end, so an asynchronous playback never outlives its bytes.
//
// The players play on the cue player they are given: the one the composition root owns
// (`nucleo::Aplicativo::tocador`) or a test's; null plays nothing. There is no process-wide player. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "plataforma/som.hpp"

namespace vozelo::lib {

inline constexpr int kTaxaDosSons = 44100;

// A tone gliding from f0 to f1 Hz over `ms` milliseconds with a sine-power envelope, single precision.
std::vector<std::int16_t> gerar_tom(float f0, float f1, float ms, float ganho);

// The WAV bytes (44-byte header, then the samples) of 16-bit mono samples at 44,100 Hz.
std::vector<std::uint8_t> embrulhar_wav(std::span<const std::int16_t> amostras);

// The WAV bytes of the opening chord (114,660 samples).
std::vector<std::uint8_t> compor_abertura();

// The bytes of a cue by name ("abrir", "fechar", "tecla", "certo", "abertura"), built on first use; an
// empty span for an unknown name.
std::span<const std::uint8_t> bytes_do_som(std::string_view nome);

void som_abrir(plataforma::TocadorDeSom* tocador);
void som_fechar(plataforma::TocadorDeSom* tocador);
void som_tecla(plataforma::TocadorDeSom* tocador);
void som_certo(plataforma::TocadorDeSom* tocador);
void som_abertura(plataforma::TocadorDeSom* tocador);

// Plays a cue by name; false (and nothing played) for an unknown name.
bool tocar_som_por_nome(plataforma::TocadorDeSom* tocador, std::string_view nome);

}  // namespace vozelo::lib
