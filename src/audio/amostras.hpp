// The maths of a stopped recording: bring mono samples to 16 kHz, tell silence from speech, and cut the
// silence at both ends. Samples are 32-bit floats, nominally -1.0 to 1.0, mono. Pure functions, no shared
// state; any thread. Built with -ffp-contract=off so every compiler gives the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vozelo::audio {

inline constexpr std::uint32_t kTaxaDeEnvio = 16'000;
// A recording whose root mean square is below this is silence (exactly this is not).
inline constexpr float kLimiarDeSilencio = 0.004f;
// 20 ms at 16 kHz, the frame of the silence cut; a frame at or above the voice level is voiced.
inline constexpr std::size_t kQuadroDeCorte = 320;
inline constexpr float kLimiarDeVoz = 0.008f;
// Frames kept before the first and after the last voiced frame.
inline constexpr std::size_t kMargemAntes = 6;
inline constexpr std::size_t kMargemDepois = 6;

// Linear interpolation from `taxa` Hz to 16 kHz, without filtering. Empty input or rate 0: empty.
std::vector<float> reamostrar_16k(std::span<const float> amostras, std::uint32_t taxa);
// The same into `saida`, whose room is reused (the audio thread keeps one for a device below 16 kHz).
void reamostrar_16k_em(std::span<const float> amostras, std::uint32_t taxa, std::vector<float>& saida);
// The same in place: `amostras` becomes the very values of `reamostrar_16k`. At or above 16 kHz it needs no
// memory of its own and keeps the room; below (more samples out than in) it moves to a new buffer.
void reamostrar_16k_no_lugar(std::vector<float>& amostras, std::uint32_t taxa);

// Root mean square of the samples, accumulated in double; 0 for no samples.
double raiz_media_quadratica(std::span<const float> amostras);

// True when the list is empty or its root mean square is below kLimiarDeSilencio.
bool e_silencio(std::span<const float> amostras);

// The part of the 16 kHz samples from 120 ms before the first voiced frame to 120 ms after the last one
// (a view into the input); empty when no frame is voiced.
std::span<const float> cortar_silencio(std::span<const float> amostras);
// The same with the frame levels in `niveis`, whose room is reused.
std::span<const float> cortar_silencio(std::span<const float> amostras, std::vector<double>& niveis);

}  // namespace vozelo::audio
