// The checked WAV reader. Every header field and every chunk size is checked against the bytes actually
// present before anything is read, so a damaged or hostile file gives an error and never a read out of
// bounds. Accepted: a RIFF/WAVE file with a "fmt " chunk of integer PCM, 1 to 8 channels, 16 bits per
// sample, a sample rate of 1 to 384,000 Hz and consistent byte rate and block size, followed (after any
// other chunks, which are skipped) by a "data" chunk of whole sample frames. Pure; any thread.
//
// This file uses no std::expected so that the fuzzing build (clang with its own fuzzer runtime) compiles it
// alone; audio/wav.hpp offers the std::expected form.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vozelo::audio {

struct Wav {
  std::uint16_t canais = 0;
  std::uint32_t taxa = 0;
  std::uint16_t bits = 0;
  std::vector<std::int32_t> amostras;  // interleaved, each signed 16-bit value widened to 32 bits
};

// Fills `saida` and returns nothing on success; otherwise the reason, in Portuguese.
std::optional<std::string> ler_wav_em(std::span<const std::uint8_t> bytes, Wav& saida);

// The same checks without widening the samples: the format and the data chunk's bytes (16-bit
// little-endian, whole frames), a view into `bytes`.
struct DadosWav {
  std::uint16_t canais = 0;
  std::uint32_t taxa = 0;
  std::uint16_t bits = 0;
  std::span<const std::uint8_t> pcm;
};
std::optional<std::string> localizar_dados_wav(std::span<const std::uint8_t> bytes, DadosWav& saida);

}  // namespace vozelo::audio
