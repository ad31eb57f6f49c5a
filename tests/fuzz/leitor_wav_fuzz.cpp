// libFuzzer target of the WAV reader: any bytes either read as a WAV whose samples fit in the bytes given,
// or give an error; never a read out of bounds (AddressSanitizer watches).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/leitor_wav.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  vozelo::audio::Wav wav;
  const auto erro = vozelo::audio::ler_wav_em({dados, tamanho}, wav);
  if (!erro) {
    if (wav.canais == 0 || wav.bits != 16 || wav.taxa == 0) std::abort();
    if (wav.amostras.size() * 2 + 44 > tamanho) std::abort();
    if (wav.amostras.size() % wav.canais != 0) std::abort();
  }
  return 0;
}
