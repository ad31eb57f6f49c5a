// The FLAC encoder facility: encodes interleaved integer samples into a complete FLAC stream in memory.
// Any thread; blocks for the time of the encoding; one call per encoding, nothing shared between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace vozelo::plataforma {

struct FormatoFlac {
  unsigned canais = 1;
  unsigned taxa = 16'000;
  unsigned bits = 16;
  unsigned bloco = 4096;  // fixed block size in samples per channel
};

// Where an encoding failed, with the encoder's own text.
struct FalhaFlac {
  enum class Etapa { configuracao, codificacao, serializacao } etapa;
  std::string texto;
};

class CodificadorFlac {
 public:
  virtual ~CodificadorFlac() = default;
  // The FLAC file's bytes. `amostras` are interleaved, each holding a value of `bits` bits.
  virtual std::expected<std::string, FalhaFlac> codificar(const FormatoFlac& formato,
                                                          std::span<const std::int32_t> amostras) = 0;
  // The same stream from 16-bit little-endian samples as a WAV's data chunk holds them (`formato.bits` 16,
  // whole frames), for an encoder that widens them a slice at a time instead of all at once (a long
  // recording's widened copy is twice the WAV). This default widens them all and calls `codificar`.
  virtual std::expected<std::string, FalhaFlac> codificar_pcm16(const FormatoFlac& formato,
                                                                std::span<const std::uint8_t> pcm) {
    std::vector<std::int32_t> amostras(pcm.size() / 2);
    for (std::size_t i = 0; i < amostras.size(); ++i)
      amostras[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)));
    return codificar(formato, amostras);
  }
};

}  // namespace vozelo::plataforma
