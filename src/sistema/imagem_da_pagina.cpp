/*
 * Takes a page's picture in two separate steps: base64 text to bytes, then PNG or BMP bytes to
 * RGBA pixels. Both run their cheap checks first, so a text or header that is out of bounds is
 * refused before it costs a decode. Refusals come back as Portuguese text in the `std::expected`.
 * No state is kept between calls.
 */
#include "sistema/imagem_da_pagina.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "perfil/base64.hpp"
#include "perfil/decodificador.hpp"
#include "perfil/foto.hpp"

namespace vozelo::sistema {
namespace {

// Holds no zero byte, so the view, measured up to the terminator, covers all eight bytes of the
// signature.
constexpr std::string_view kAssinaturaPng = "\x89PNG\r\n\x1a\n";

bool do_alfabeto(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The caller guarantees four bytes from `i`. Going through `unsigned char` keeps a byte such as
// 0x89 from being sign-extended over the higher ones.
std::uint32_t be32(std::string_view b, std::size_t i) {
  return (std::uint32_t{static_cast<unsigned char>(b[i])} << 24) | (std::uint32_t{static_cast<unsigned char>(b[i + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(b[i + 2])} << 8) | std::uint32_t{static_cast<unsigned char>(b[i + 3])};
}

// Signed, but returned in 64 bits so that the caller can negate even -2147483648.
std::int64_t le32(std::string_view b, std::size_t i) {
  const std::uint32_t u = std::uint32_t{static_cast<unsigned char>(b[i])} | (std::uint32_t{static_cast<unsigned char>(b[i + 1])} << 8) |
                          (std::uint32_t{static_cast<unsigned char>(b[i + 2])} << 16) |
                          (std::uint32_t{static_cast<unsigned char>(b[i + 3])} << 24);
  return static_cast<std::int32_t>(u);
}

// The dimensions the header declares, when it is long enough to declare them.
bool dimensoes_declaradas(std::string_view b, std::uint64_t& largura, std::uint64_t& altura) {
  // 8 signature bytes, 4 of chunk length and 4 of chunk type put the width at 16 and the height at
  // 20, ending at 24.
  if (parece_png(b) && b.size() >= 24) {
    largura = be32(b, 16);
    altura = be32(b, 20);
    return true;
  }
  if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
    const std::int64_t w = le32(b, 18), h = le32(b, 22);
    largura = static_cast<std::uint64_t>(w < 0 ? -w : w);
    // A negative BMP height means rows stored top down; only its magnitude counts for the bound.
    altura = static_cast<std::uint64_t>(h < 0 ? -h : h);
    return true;
  }
  // Both outputs stay untouched, and `ler_imagem_rgba` then leaves the verdict to the decoder.
  return false;
}

}  // namespace

std::expected<std::string, std::string> decodificar_base64_da_pagina(std::string_view recebido) {
  const std::string_view t = base::aparar(recebido);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (do_alfabeto(c)) continue;
    // In "AB==" the signs at 2 and 3 pass; in "A=B=" the one at 1 is refused. "AA=A" also passes
    // here and is left to the decoder. Adding to `i` avoids the wrap that `t.size() - 2` would
    // have on a one-character text.
    if (c == '=' && i + 2 >= t.size()) continue;  // only the last two may be padding
    return std::unexpected(fmt::format("caractere fora do base64 na posição {}", i));
  }
  if (t.size() % 4 != 0)
    return std::unexpected(fmt::format("o texto tem {} caracteres, que não é múltiplo de 4 (falta o \"=\" do fim?)", t.size()));
  if (perfil::tamanho_decodificado(t) > perfil::kMaiorFoto)
    return std::unexpected(fmt::format("a imagem passa de {} bytes", perfil::kMaiorFoto));
  auto bytes = perfil::decodificar_base64(t);
  // Alphabet, length and size have been checked by now, which leaves the padding to blame.
  if (!bytes) return std::unexpected(std::string("o preenchimento com \"=\" do fim não é o canônico"));
  return std::move(*bytes);
}

bool parece_png(std::string_view bytes) { return bytes.starts_with(kAssinaturaPng); }

std::expected<plataforma::ImagemRgba, std::string> ler_imagem_rgba(std::string_view bytes) {
  const bool png = parece_png(bytes);
  const bool bmp = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
  if (!png && !bmp) return std::unexpected(std::string("não é PNG nem BMP"));
  if (png && !perfil::png_disponivel()) return std::unexpected(std::string("esta versão não lê PNG"));
  std::uint64_t largura = 0, altura = 0;
  if (dimensoes_declaradas(bytes, largura, altura) && !perfil::dimensoes_aceitas(largura, altura))
    return std::unexpected(fmt::format("{} × {} pixels passa do limite", largura, altura));
  auto imagem = perfil::decodificar_imagem(bytes);
  if (!imagem) return std::unexpected(fmt::format("o {} está danificado ou incompleto", png ? "PNG" : "BMP"));

  plataforma::ImagemRgba rgba;
  rgba.largura = imagem->largura;
  rgba.altura = imagem->altura;
  if (imagem->canais == 4) {
    rgba.pixels = std::move(imagem->pixels);
    return rgba;
  }
  // Widened before multiplying, so the product is not computed in a narrower type.
  const std::size_t n = std::size_t{imagem->largura} * imagem->altura;
  rgba.pixels.resize(n * 4);
  // Without four channels the source is read as three bytes per pixel: pixel 1 goes from bytes 3
  // to 5 into bytes 4 to 7, with an opaque alpha.
  for (std::size_t i = 0; i < n; ++i) {
    rgba.pixels[i * 4] = imagem->pixels[i * 3];
    rgba.pixels[i * 4 + 1] = imagem->pixels[i * 3 + 1];
    rgba.pixels[i * 4 + 2] = imagem->pixels[i * 3 + 2];
    rgba.pixels[i * 4 + 3] = 0xff;
  }
  return rgba;
}

}  // namespace vozelo::sistema
