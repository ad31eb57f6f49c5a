// 16-bit PCM WAV in memory: the writer of a stopped recording (16 kHz, mono, the 44-byte canonical header)
// and the checked reader used before compressing a recording. Bytes are held in std::string so that they
// move into an HTTP body without another copy. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "audio/leitor_wav.hpp"

namespace vozelo::audio {

inline constexpr std::size_t kCabecalhoWav = 44;

// One sample as written: clamped to -1.0 ... 1.0, times 32767, fraction dropped toward zero; a value that
// is not a number gives 0.
std::int16_t amostra_pcm16(float amostra);

// The WAV file of 16 kHz mono samples. Writing to memory has no failure of its own; the error side is kept
// for a recording too large for the 32-bit sizes of the format.
std::expected<std::string, std::string> escrever_wav(std::span<const float> amostras);
// The same into `saida`, whose contents it replaces; its room is used when large enough (nothing is filled
// twice), so memory made ready ahead takes the bytes without a fresh page.
std::expected<void, std::string> escrever_wav_em(std::span<const float> amostras, std::string& saida);

// Reads a 16-bit PCM WAV by the checks of `ler_wav_em`. Failure: the reader's Portuguese text.
std::expected<Wav, std::string> ler_wav(std::string_view bytes);

}  // namespace vozelo::audio
