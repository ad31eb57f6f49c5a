/*
 * Re-encodes a picture as PNG wholly in memory: the shared decoder yields plain pixels and stb's
 * writer compresses them into a string through `juntar`. The output is built from pixels alone, so
 * other data in the source is not carried over.
 */
#include "perfil/imagem.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace vozelo::perfil {
namespace {
// stb may hand over the file in several pieces; appending them in call order builds it, with
// `contexto` being the string passed to the writer.
void juntar(void* contexto, void* dados, int n) {
  static_cast<std::string*>(contexto)->append(static_cast<const char*>(dados), static_cast<std::size_t>(n));
}
}  // namespace

std::expected<std::string, FalhaDeImagem> para_png(std::string_view bytes, std::string* detalhe) {
  auto imagem = decodificar_imagem(bytes);
  if (!imagem) return std::unexpected(FalhaDeImagem::nao_e_imagem);
  std::string png;
  const int w = static_cast<int>(imagem->largura), h = static_cast<int>(imagem->altura);
  // The last argument is the row stride: rows have no padding, so 256 RGBA pixels take 1024 bytes.
  // The decoder's side bound of 16384 keeps it at 65536 or less, well inside an int.
  const int ok = stbi_write_png_to_func(&juntar, &png, w, h, imagem->canais, imagem->pixels.data(), w * imagem->canais);
  if (!ok) {
    if (detalhe) *detalhe = "o codificador PNG falhou";
    return std::unexpected(FalhaDeImagem::codificacao);
  }
  return png;
}

}  // namespace vozelo::perfil
