#include "perfil/imagem.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vozelo::perfil {
namespace {

// Memory of the decoder, counted per thread. Each block carries its size in front of it.
thread_local std::size_t restante = 0;
thread_local std::size_t maior_pedido = 0;
constexpr std::size_t kCabeca = 16;

void* pedir(std::size_t n) {
  if (n > maior_pedido) maior_pedido = n;
  if (n > restante) return nullptr;
  auto* p = static_cast<unsigned char*>(std::malloc(n + kCabeca));
  if (!p) return nullptr;
  std::memcpy(p, &n, sizeof n);
  restante -= n;
  return p + kCabeca;
}

void devolver(void* q) {
  if (!q) return;
  auto* p = static_cast<unsigned char*>(q) - kCabeca;
  std::size_t n;
  std::memcpy(&n, p, sizeof n);
  restante += n;
  std::free(p);
}

void* repedir(void* q, std::size_t n) {
  if (!q) return pedir(n);
  auto* p = static_cast<unsigned char*>(q) - kCabeca;
  std::size_t antes;
  std::memcpy(&antes, p, sizeof antes);
  void* novo = pedir(n);
  if (!novo) return nullptr;
  std::memcpy(novo, q, antes < n ? antes : n);
  devolver(q);
  return novo;
}

}  // namespace
}  // namespace vozelo::perfil

#define STBI_MALLOC(n) ::vozelo::perfil::pedir(n)
#define STBI_REALLOC(p, n) ::vozelo::perfil::repedir(p, n)
#define STBI_FREE(p) ::vozelo::perfil::devolver(p)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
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
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace vozelo::perfil {

std::size_t maior_pedido_do_decodificador() { return maior_pedido; }

namespace {
void juntar(void* contexto, void* dados, int n) {
  static_cast<std::string*>(contexto)->append(static_cast<const char*>(dados), static_cast<std::size_t>(n));
}
}  // namespace

std::expected<std::string, FalhaDeImagem> para_png(std::string_view bytes, std::string* detalhe) {
  maior_pedido = 0;
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::unexpected(FalhaDeImagem::nao_e_imagem);
  const auto* dados = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int n = static_cast<int>(bytes.size());
  int w = 0, h = 0, canais = 0;
  if (!stbi_info_from_memory(dados, n, &w, &h, &canais) || w <= 0 || h <= 0)
    return std::unexpected(FalhaDeImagem::nao_e_imagem);
  // The decoded pixels and the decoder's working copy, at up to 8 bytes per pixel together. Divided, not
  // multiplied, so no declared size can wrap the check.
  if (static_cast<std::uint64_t>(w) > kMemoriaDoDecodificador / 8 / static_cast<std::uint64_t>(h))
    return std::unexpected(FalhaDeImagem::nao_e_imagem);

  restante = kMemoriaDoDecodificador;
  stbi_uc* pixels = stbi_load_from_memory(dados, n, &w, &h, &canais, 0);
  if (!pixels) return std::unexpected(FalhaDeImagem::nao_e_imagem);
  std::string png;
  const int ok = stbi_write_png_to_func(&juntar, &png, w, h, canais, pixels, w * canais);
  stbi_image_free(pixels);
  if (!ok) {
    if (detalhe) *detalhe = "o codificador PNG falhou";
    return std::unexpected(FalhaDeImagem::codificacao);
  }
  return png;
}

}  // namespace vozelo::perfil
