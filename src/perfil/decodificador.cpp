/*
 * Recognises a picture by its first bytes and decodes BMP here into 8-bit RGB or RGBA, top row
 * first, passing PNG to its own decoder. The BMP path checks header, dimensions, masks, palette
 * and row data in that order, and allocates the pixels after all of them hold. Anything
 * unrecognised or inconsistent gives an empty optional. A per-thread mark keeps the largest pixel
 * buffer asked for.
 */
#include "perfil/decodificador.hpp"

namespace vozelo::perfil {
namespace {

// Stays readable after a decode ends. The entry point resets it, but a direct call to the BMP
// decoder does not.
thread_local std::size_t maior_pedido = 0;

// No bounds check here: the caller must know that p + 1 is inside the bytes.
std::uint32_t le16(std::string_view b, std::size_t p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[p])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[p + 1])) << 8;
}
std::uint32_t le32(std::string_view b, std::size_t p) { return le16(b, p) | le16(b, p + 2) << 16; }

// One channel of a bit-field pixel: a contiguous mask, scaled to 8 bits.
struct Campo {
  std::uint32_t mascara = 0;
  int deslocamento = 0;
  std::uint32_t maximo = 0;

  // Finds the shift and the largest value of a mask: 0x03E0 gives shift 5 and maximum 31.
  static std::optional<Campo> de(std::uint32_t mascara) {
    Campo c;
    c.mascara = mascara;
    // A zero mask means the channel is absent and is accepted with maximum 0. It must leave here,
    // because the loop below would find no set bit to stop at.
    if (mascara == 0) return c;
    while (!((mascara >> c.deslocamento) & 1u)) ++c.deslocamento;
    // A run of ones shares no bit with its successor: 31 & 32 is 0, while 5 & 6 is 4. A full
    // 32-bit mask wraps to 0 and passes as well.
    const std::uint32_t valor = mascara >> c.deslocamento;
    if ((valor & (valor + 1)) != 0) return std::nullopt;  // not contiguous
    c.maximo = valor;
    return c;
  }
  std::uint8_t ler(std::uint32_t pixel, std::uint8_t sem_mascara) const {
    if (maximo == 0) return sem_mascara;
    // 64 bits, because a wide mask times 255 does not fit in 32.
    const std::uint64_t v = (pixel & mascara) >> deslocamento;
    // Adding half the maximum rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132, where
    // plain division would give 131.
    return static_cast<std::uint8_t>((v * 255 + maximo / 2) / maximo);
  }
};

}  // namespace

namespace detalhe {
void anotar_pedido(std::size_t n) {
  if (n > maior_pedido) maior_pedido = n;
}
void zerar_pedidos() { maior_pedido = 0; }
}  // namespace detalhe

std::size_t maior_pedido_do_decodificador() { return maior_pedido; }

bool dimensoes_aceitas(std::uint64_t largura, std::uint64_t altura) {
  // The sides are bounded first, so the product is not computed for oversized values.
  return largura > 0 && altura > 0 && largura <= kMaiorLado && altura <= kMaiorLado &&
         largura * altura <= kMaisPixels;
}

std::optional<Imagem> decodificar_imagem(std::string_view bytes) {
  detalhe::zerar_pedidos();
  if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return decodificar_png(bytes);
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "BM") return decodificar_bmp(bytes);
  return std::nullopt;
}

// BMP: the Windows headers (12, 40, 52, 56, 108 and 124 bytes), 1/4/8 bits with a palette, 16/32 bits plain or
// with bit fields, 24 bits; no run-length compression. Every offset is checked against the bytes present.
std::optional<Imagem> decodificar_bmp(std::string_view b) {
  // 26 is the 14-byte file header plus the smallest info header, which covers the reads up to
  // offset 25.
  if (b.size() < 26 || b.substr(0, 2) != "BM") return std::nullopt;
  const std::uint32_t inicio_dos_pixels = le32(b, 10);
  const std::uint32_t cabecalho = le32(b, 14);
  std::int64_t largura = 0, altura = 0;
  std::uint32_t bits = 0, compressao = 0, cores = 0;
  std::size_t bytes_por_cor = 4;
  // This header has unsigned 16-bit sides, 3-byte palette entries and no compression or colour
  // count, so those two stay 0.
  if (cabecalho == 12) {
    largura = le16(b, 18);
    altura = le16(b, 20);
    if (le16(b, 22) != 1) return std::nullopt;
    bits = le16(b, 24);
    bytes_por_cor = 3;
  } else if (cabecalho == 40 || cabecalho == 52 || cabecalho == 56 || cabecalho == 108 || cabecalho == 124) {
    // At least 54 bytes from here on, enough for the colour count at offset 46.
    if (b.size() < 14 + static_cast<std::size_t>(cabecalho)) return std::nullopt;
    largura = static_cast<std::int32_t>(le32(b, 18));
    // The sign matters: a negative height means the rows are stored top first.
    altura = static_cast<std::int32_t>(le32(b, 22));
    if (le16(b, 26) != 1) return std::nullopt;
    bits = le16(b, 28);
    compressao = le32(b, 30);
    cores = le32(b, 46);
  } else {
    return std::nullopt;
  }
  const bool de_cima = altura < 0;
  // In 64 bits even -2147483648 can be negated.
  if (de_cima) altura = -altura;
  if (largura <= 0 || !dimensoes_aceitas(static_cast<std::uint64_t>(largura), static_cast<std::uint64_t>(altura)))
    return std::nullopt;
  const auto w = static_cast<std::uint32_t>(largura), h = static_cast<std::uint32_t>(altura);

  Campo vermelho, verde, azul, alfa;
  const bool paleta = bits == 1 || bits == 4 || bits == 8;
  if (paleta || bits == 24) {
    if (compressao != 0) return std::nullopt;
  } else if (bits == 16 || bits == 32) {
    std::uint32_t mr, mg, mb, ma = 0;
    if (compressao == 0) {
      // Without explicit masks the layout is 5-5-5 or 8-8-8. The alpha mask stays 0, so the spare
      // high bits are ignored and the output has three channels.
      if (bits == 16) mr = 0x7C00, mg = 0x03E0, mb = 0x001F;
      else mr = 0x00FF0000, mg = 0x0000FF00, mb = 0x000000FF;
    } else if (compressao == 3) {
      // The masks follow a 40-byte header, or are part of a longer one.
      const std::size_t onde = 14 + 40;
      if (b.size() < onde + 12) return std::nullopt;
      mr = le32(b, onde);
      mg = le32(b, onde + 4);
      mb = le32(b, onde + 8);
      // In bounds, since a header of 56 or more was already found whole, which means at least 70
      // bytes.
      if (cabecalho >= 56) ma = le32(b, onde + 12);
    } else {
      return std::nullopt;
    }
    const auto r = Campo::de(mr), g = Campo::de(mg), bl = Campo::de(mb), a = Campo::de(ma);
    if (!r || !g || !bl || !a) return std::nullopt;
    vermelho = *r, verde = *g, azul = *bl, alfa = *a;
  } else {
    return std::nullopt;
  }

  // The palette sits between the header (and a 40-byte header's masks) and the pixels.
  std::vector<std::uint8_t> cores_da_paleta;
  if (paleta) {
    const std::uint32_t maximo = 1u << bits;
    // A count of zero stands for the full palette, 256 colours at 8 bits.
    if (cores == 0) cores = maximo;
    if (cores > maximo) return std::nullopt;
    const std::size_t onde = 14 + static_cast<std::size_t>(cabecalho);
    if (onde + cores * bytes_por_cor > b.size() || onde + cores * bytes_por_cor > inicio_dos_pixels) return std::nullopt;
    // Sized for the largest index the bit depth allows, not for the colours given: a pixel
    // pointing past them reads black instead of running off the vector.
    cores_da_paleta.resize(static_cast<std::size_t>(maximo) * 3, 0);
    for (std::uint32_t k = 0; k < cores; ++k) {
      const std::size_t p = onde + k * bytes_por_cor;
      // Entries are stored blue, green, red and turned to red, green, blue here.
      cores_da_paleta[k * 3 + 0] = static_cast<std::uint8_t>(b[p + 2]);
      cores_da_paleta[k * 3 + 1] = static_cast<std::uint8_t>(b[p + 1]);
      cores_da_paleta[k * 3 + 2] = static_cast<std::uint8_t>(b[p]);
    }
  }

  // Every row must be there: rows padded to 4 bytes, all of them inside the bytes given.
  const std::uint64_t passo = (static_cast<std::uint64_t>(w) * bits + 31) / 32 * 4;
  // Three pixels at 24 bits take 72 bits, so a row is (72 + 31) / 32 * 4 = 12 bytes. The offset is
  // tested first so that the subtraction cannot wrap.
  if (inicio_dos_pixels > b.size() || passo * h > b.size() - inicio_dos_pixels) return std::nullopt;

  Imagem img;
  img.largura = w;
  img.altura = h;
  img.canais = alfa.maximo ? 4 : 3;
  const std::size_t tamanho = static_cast<std::size_t>(w) * h * static_cast<std::size_t>(img.canais);
  // Noted before the resize, so the request counts even if the allocation throws.
  detalhe::anotar_pedido(tamanho);
  img.pixels.resize(tamanho);
  const auto* base = reinterpret_cast<const std::uint8_t*>(b.data()) + inicio_dos_pixels;
  for (std::uint32_t y = 0; y < h; ++y) {
    // In bottom-up files output row 0 comes from stored row h - 1.
    const std::uint8_t* linha = base + (de_cima ? y : h - 1 - y) * passo;
    std::uint8_t* saida = img.pixels.data() + static_cast<std::size_t>(y) * w * static_cast<std::size_t>(img.canais);
    for (std::uint32_t x = 0; x < w; ++x, saida += img.canais) {
      if (paleta) {
        const std::uint32_t bit = x * bits;
        // Pixels are packed from the high bits down: at 4 bits, x = 0 shifts by 4 and x = 1 by 0,
        // both in byte 0.
        const std::uint32_t indice = (linha[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        saida[0] = cores_da_paleta[indice * 3];
        saida[1] = cores_da_paleta[indice * 3 + 1];
        saida[2] = cores_da_paleta[indice * 3 + 2];
      } else if (bits == 24) {
        saida[0] = linha[x * 3 + 2];
        saida[1] = linha[x * 3 + 1];
        saida[2] = linha[x * 3];
      } else {
        // The top byte is made unsigned before its shift by 24, which could otherwise reach the
        // sign bit of an int.
        const std::uint32_t px = bits == 16 ? static_cast<std::uint32_t>(linha[x * 2] | linha[x * 2 + 1] << 8)
                                            : static_cast<std::uint32_t>(linha[x * 4]) | linha[x * 4 + 1] << 8 |
                                                  linha[x * 4 + 2] << 16 | static_cast<std::uint32_t>(linha[x * 4 + 3]) << 24;
        saida[0] = vermelho.ler(px, 0);
        saida[1] = verde.ler(px, 0);
        saida[2] = azul.ler(px, 0);
        if (img.canais == 4) saida[3] = alfa.ler(px, 255);
      }
    }
  }
  return img;
}

}  // namespace vozelo::perfil
