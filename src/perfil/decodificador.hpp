// The one picture decoder of the program: every picture that comes from outside (the profile picture, and
// any later command that takes one) goes through it, so they all share its bounds. PNG (libspng) and BMP (our
// own reader), recognised from the content. The declared dimensions are checked before any pixel memory is
// taken, a BMP whose pixel rows are not all present is refused (never filled in), and libspng's own memory
// is counted against a bound. Kept free of std::expected so the clang fuzz target compiles it alone.
// Pure functions; any thread (each call has its own count).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vozelo::perfil {

// A profile picture is shown at 256 x 256; 16 megapixels is generous for any picture a user picks, and keeps
// the worst case of one decode near 64 MiB of pixels and well under a second.
inline constexpr std::uint32_t kMaiorLado = 16384;
inline constexpr std::uint64_t kMaisPixels = 16'777'216;
// The decoder's own working memory (row buffers, inflate state, chunk cache), apart from the pixels.
inline constexpr std::size_t kMemoriaDoDecodificador = 64u * 1024 * 1024;

struct Imagem {
  std::uint32_t largura = 0, altura = 0;
  int canais = 0;                     // 3 (RGB) or 4 (RGBA), 8 bits each
  std::vector<std::uint8_t> pixels;  // rows top down, `largura * canais` bytes each
};

// True when the dimensions are within the bounds above.
bool dimensoes_aceitas(std::uint64_t largura, std::uint64_t altura);

// The picture's pixels, or nothing: unknown format, damaged or truncated content, dimensions past the bounds,
// more working memory than the bound.
std::optional<Imagem> decodificar_imagem(std::string_view bytes);
std::optional<Imagem> decodificar_bmp(std::string_view bytes);
std::optional<Imagem> decodificar_png(std::string_view bytes);

// False in a build without libspng (the Windows cross build): there every PNG is refused.
bool png_disponivel();

// The largest single block the decoder asked for in this thread's last decode (for tests).
std::size_t maior_pedido_do_decodificador();

namespace detalhe {
void anotar_pedido(std::size_t n);
void zerar_pedidos();
}  // namespace detalhe

}  // namespace vozelo::perfil
