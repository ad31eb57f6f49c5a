// The FLAC encoder facility: encodes interleaved integer samples into a complete FLAC stream in memory.
// Any thread; blocks for the time of the encoding; one call per encoding, nothing shared between calls.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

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
};

}  // namespace vozelo::plataforma
