// A build without libspng (the Windows cross build) decodes no PNG: better refused than read by a
// decoder that was never bounded and fuzzed like libspng.
#include "perfil/decodificador.hpp"

namespace vozelo::perfil {

bool png_disponivel() { return false; }

std::optional<Imagem> decodificar_png(std::string_view) { return std::nullopt; }

}  // namespace vozelo::perfil
