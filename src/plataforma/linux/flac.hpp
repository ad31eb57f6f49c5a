// The FLAC encoder facility on libFLAC: the stream encoder writing to memory through its write, seek and
// tell callbacks, so the stream header carries the final sample count. Any thread; stateless.
#pragma once

#include "plataforma/flac.hpp"

namespace vozelo::plataforma::linux {

class CodificadorFlacLinux final : public CodificadorFlac {
 public:
  std::expected<std::string, FalhaFlac> codificar(const FormatoFlac& formato,
                                                  std::span<const std::int32_t> amostras) override;
  // Widens 16,384 frames at a time: the bytes of `codificar` on the widened samples, without their copy.
  std::expected<std::string, FalhaFlac> codificar_pcm16(const FormatoFlac& formato,
                                                        std::span<const std::uint8_t> pcm) override;
};

}  // namespace vozelo::plataforma::linux
