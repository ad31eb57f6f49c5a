// libFuzzer target of the picture decoder: any bytes either decode to pixels within the bounds, whose size
// matches the dimensions, or give nothing; never a read out of bounds (AddressSanitizer watches) nor
// undefined behaviour (UndefinedBehaviorSanitizer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "perfil/decodificador.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using namespace vozelo::perfil;
  const auto img = decodificar_imagem({reinterpret_cast<const char*>(dados), tamanho});
  if (img) {
    if (!dimensoes_aceitas(img->largura, img->altura)) std::abort();
    if (img->canais != 3 && img->canais != 4) std::abort();
    if (img->pixels.size() != std::size_t{img->largura} * img->altura * static_cast<std::size_t>(img->canais)) std::abort();
  }
  return 0;
}
