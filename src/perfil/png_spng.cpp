// PNG through libspng, with its image and chunk limits set to our bounds and its memory counted.
#include <cstdlib>
#include <cstring>

#include <spng.h>

#include "perfil/decodificador.hpp"

namespace vozelo::perfil {
namespace {

// libspng's memory, counted per thread. Each block carries its size in front of it.
thread_local std::size_t restante = 0;
// Larger than the stored size needs: returning an address 16 bytes further on keeps the 16-byte
// alignment that `malloc` gives on common 64-bit systems.
constexpr std::size_t kCabeca = 16;

// The request is noted before the budget test, so refused ones count too. Testing `n` first also
// keeps `n + kCabeca` from overflowing.
void* pedir(std::size_t n) {
  detalhe::anotar_pedido(n);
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

// The old block stays charged until the copy is done: growing 10 MiB to 20 needs 20 MiB still
// free. On failure the old block remains valid, as `realloc` promises.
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

void* pedir_zerado(std::size_t quantos, std::size_t tamanho) {
  // A product that wrapped round would yield a block far smaller than the caller believes it has.
  if (tamanho != 0 && quantos > SIZE_MAX / tamanho) return nullptr;
  void* p = pedir(quantos * tamanho);
  if (p) std::memset(p, 0, quantos * tamanho);
  return p;
}

// Frees the context on each return path, which gives its blocks back through `devolver`.
struct Contexto {
  spng_ctx* ctx;
  ~Contexto() { spng_ctx_free(ctx); }
};

}  // namespace

bool png_disponivel() { return true; }

std::optional<Imagem> decodificar_png(std::string_view bytes) {
  // Each decode starts with the full budget, whatever the previous one on this thread left.
  restante = kMemoriaDoDecodificador;
  spng_alloc alocador{&pedir, &repedir, &pedir_zerado, &devolver};
  Contexto c{spng_ctx_new2(&alocador, 0)};
  if (!c.ctx) return std::nullopt;
  // No chunk bigger than the largest picture we take, and a bounded cache of text and other side chunks.
  if (spng_set_image_limits(c.ctx, kMaiorLado, kMaiorLado) || spng_set_chunk_limits(c.ctx, 4u << 20, 8u << 20) ||
      spng_set_png_buffer(c.ctx, bytes.data(), bytes.size()))
    return std::nullopt;
  spng_ihdr ihdr{};
  if (spng_get_ihdr(c.ctx, &ihdr) || !dimensoes_aceitas(ihdr.width, ihdr.height)) return std::nullopt;
  spng_trns trns{};
  // Grayscale, RGB and palette pictures can carry transparency in a tRNS chunk, so the colour type
  // alone does not settle the channel count.
  const bool alfa = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                    ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || spng_get_trns(c.ctx, &trns) == 0;
  const int formato = alfa ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  std::size_t tamanho = 0;
  if (spng_decoded_image_size(c.ctx, formato, &tamanho)) return std::nullopt;
  Imagem img;
  img.largura = ihdr.width;
  img.altura = ihdr.height;
  img.canais = alfa ? 4 : 3;
  // Sizes must agree before memory is taken: 256 x 256 RGBA gives 262144 bytes. Pixels come from
  // the vector, outside the budget of `pedir`.
  if (tamanho != static_cast<std::size_t>(img.largura) * img.altura * static_cast<std::size_t>(img.canais))
    return std::nullopt;
  detalhe::anotar_pedido(tamanho);
  img.pixels.resize(tamanho);
  if (spng_decode_image(c.ctx, img.pixels.data(), tamanho, formato, alfa ? SPNG_DECODE_TRNS : 0)) return std::nullopt;
  return img;
}

}  // namespace vozelo::perfil
