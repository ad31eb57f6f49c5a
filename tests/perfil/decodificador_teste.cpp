// The shared picture decoder: its bounds, BMP rows that must all be present, and PNG edge cases that once
// tripped a decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "perfil/decodificador.hpp"
#include "perfil/imagem.hpp"

namespace vozelo::perfil {
namespace {

void le(std::string& s, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void be32(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A BMP with a 40-byte header (56 with masks), the given palette or masks, and exactly `pixels` as its data.
std::string bmp(std::int32_t w, std::int32_t h, std::uint16_t bits, const std::string& pixels,
                const std::vector<std::uint32_t>& paleta = {}, const std::vector<std::uint32_t>& mascaras = {}) {
  const std::uint32_t cabecalho = mascaras.empty() ? 40 : 56;
  const std::uint32_t inicio = 14 + cabecalho + static_cast<std::uint32_t>(paleta.size()) * 4;
  std::string s = "BM";
  le(s, inicio + static_cast<std::uint32_t>(pixels.size()), 4);
  le(s, 0, 4);
  le(s, inicio, 4);
  le(s, cabecalho, 4);
  le(s, static_cast<std::uint32_t>(w), 4);
  le(s, static_cast<std::uint32_t>(h), 4);
  le(s, 1, 2);
  le(s, bits, 2);
  le(s, mascaras.empty() ? 0 : 3, 4);
  le(s, static_cast<std::uint32_t>(pixels.size()), 4);
  le(s, 2835, 4);
  le(s, 2835, 4);
  le(s, static_cast<std::uint32_t>(paleta.size()), 4);
  le(s, 0, 4);
  for (const std::uint32_t m : mascaras) le(s, m, 4);
  for (const std::uint32_t c : paleta) le(s, c, 4);
  return s + pixels;
}

std::uint32_t crc32(std::string_view d) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char ch : d) {
    c ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void pedaco(std::string& png, std::string_view tipo, std::string_view dados) {
  be32(png, static_cast<std::uint32_t>(dados.size()));
  const std::string corpo = std::string(tipo) + std::string(dados);
  png += corpo;
  be32(png, crc32(corpo));
}

// A zlib stream with one stored (uncompressed) block.
std::string zlib_guardado(std::string_view dados) {
  std::string z("\x78\x01", 2);
  z += '\x01';
  le(z, static_cast<std::uint32_t>(dados.size()), 2);
  le(z, static_cast<std::uint32_t>(~dados.size() & 0xFFFF), 2);
  z += dados;
  std::uint32_t a = 1, b = 0;
  for (const char c : dados) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, b << 16 | a);
  return z;
}

// An RGB PNG of w x h whose pixel data is split over IDAT chunks of the sizes given (0: an empty chunk).
std::string png_rgb(std::uint32_t w, std::uint32_t h, const std::string& linhas, const std::vector<std::size_t>& cortes) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  pedaco(png, "IHDR", ihdr);
  const std::string z = zlib_guardado(linhas);
  std::size_t feito = 0;
  for (const std::size_t n : cortes) {
    pedaco(png, "IDAT", z.substr(feito, n));
    feito += n;
  }
  pedaco(png, "IDAT", z.substr(feito));
  pedaco(png, "IEND", "");
  return png;
}

TEST(Decodificador, LimitesDasDimensoes) {
  const struct {
    std::uint64_t w, h;
    bool aceita;
  } casos[] = {{256, 256, true},   {4096, 4096, true}, {4097, 4096, false}, {16384, 1024, true},
               {16385, 1, false},  {1, 16385, false},  {0, 10, false},      {10, 0, false},
               {8192, 8191, false}, {1u << 31, 1u << 31, false}};
  for (const auto& c : casos) EXPECT_EQ(dimensoes_aceitas(c.w, c.h), c.aceita) << c.w << "x" << c.h;
}

// 84 bytes that claim 8192 x 8191 pixels: refused at once, without asking for the pixels' memory.
TEST(Decodificador, BmpPequenoQueDeclaraImagemEnormeRecusadoJa) {
  const std::string arquivo = bmp(8192, 8191, 24, std::string(30, '\x11'));
  ASSERT_EQ(arquivo.size(), 84u);
  EXPECT_FALSE(decodificar_imagem(arquivo));
  EXPECT_LT(maior_pedido_do_decodificador(), std::size_t{1} << 20);
  EXPECT_EQ(para_png(arquivo).error(), FalhaDeImagem::nao_e_imagem);
}

// Pixel rows are never made up: one byte short of the last row is a damaged file.
TEST(Decodificador, BmpTruncadoRecusadoEInteiroAceito) {
  const std::string linhas(64 * 64 * 3, '\x40');
  EXPECT_TRUE(decodificar_imagem(bmp(64, 64, 24, linhas)));
  std::string curto = bmp(64, 64, 24, linhas);
  curto.pop_back();
  EXPECT_FALSE(decodificar_imagem(curto));
  EXPECT_FALSE(decodificar_imagem(bmp(64, 64, 24, std::string(16, '\x40'))));
  EXPECT_LT(maior_pedido_do_decodificador(), std::size_t{1} << 20);
}

TEST(Decodificador, FormatosDeBmp) {
  const struct {
    const char* nome;
    std::string arquivo;
    int canais;
    std::vector<std::uint8_t> pixels;  // top row first
  } casos[] = {
      // 2 x 2, rows bottom up, padded to 4 bytes: blue, green / red, white.
      {"24 bits", bmp(2, 2, 24, std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 16)), 3,
       {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0}},
      {"24 bits de cima para baixo", bmp(1, -2, 24, std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8)), 3,
       {3, 2, 1, 6, 5, 4}},
      {"8 bits com paleta", bmp(3, 1, 8, std::string("\x01\x00\x01\x00", 4), {0x00102030, 0x00A0B0C0}), 3,
       {0xA0, 0xB0, 0xC0, 0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0}},
      {"1 bit com paleta", bmp(9, 1, 1, std::string("\xA0\x80\x00\x00", 4), {0x00000000, 0x00FFFFFF}), 3,
       {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255}},
      {"32 bits com alfa", bmp(1, 1, 32, std::string("\x10\x20\x30\x80", 4), {}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
       4, {0x30, 0x20, 0x10, 0x80}},
      {"16 bits 5-6-5", bmp(1, 1, 16, std::string("\x1F\xF8\x00\x00", 4), {}, {0xF800, 0x07E0, 0x001F, 0}), 3,
       {255, 0, 255}},
  };
  for (const auto& c : casos) {
    const auto img = decodificar_imagem(c.arquivo);
    ASSERT_TRUE(img) << c.nome;
    EXPECT_EQ(img->canais, c.canais) << c.nome;
    EXPECT_EQ(img->pixels, c.pixels) << c.nome;
  }
  // Masks that are not one run of bits, and palette indices past a declared palette's end, stay readable
  // only where they make sense.
  EXPECT_FALSE(decodificar_imagem(bmp(1, 1, 32, std::string(4, '\0'), {}, {0x00F0F000, 0xFF00, 0xFF, 0})));
  EXPECT_FALSE(decodificar_imagem(bmp(1, 1, 8, std::string(4, '\0'), std::vector<std::uint32_t>(257, 0))));
}

// A valid PNG whose first IDAT chunk is empty decodes (this once made a decoder copy from a null pointer).
TEST(Decodificador, PngComPrimeiroIdatVazio) {
  if (!png_disponivel()) GTEST_SKIP() << "esta construção não decodifica PNG";
  const std::string linha("\x00\x0A\x14\x1E", 4);  // filter 0, one RGB pixel
  const std::string png = png_rgb(1, 1, linha, {0});
  const auto img = decodificar_imagem(png);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->canais, 3);
  EXPECT_EQ(img->pixels, (std::vector<std::uint8_t>{10, 20, 30}));
  // Split mid-stream with empty chunks in between, too; and the re-encoded picture reads back the same.
  const std::string linhas = linha + linha;
  const auto dividido = decodificar_imagem(png_rgb(1, 2, linhas, {0, 3, 0, 5}));
  ASSERT_TRUE(dividido);
  const auto recodificado = para_png(png);
  ASSERT_TRUE(recodificado);
  EXPECT_EQ(decodificar_imagem(*recodificado)->pixels, img->pixels);
}

TEST(Decodificador, PngForaDosLimitesOuDanificado) {
  if (!png_disponivel()) GTEST_SKIP() << "esta construção não decodifica PNG";
  const std::string linha("\x00\x0A\x14\x1E", 4);
  std::string png = png_rgb(1, 1, linha, {});
  EXPECT_TRUE(decodificar_imagem(png));
  // Pixel data missing for the declared height, a CRC that does not match, a cut file.
  EXPECT_FALSE(decodificar_imagem(png_rgb(1, 2, linha, {})));
  std::string crc_errado = png;
  crc_errado[29] ^= 1;
  EXPECT_FALSE(decodificar_imagem(crc_errado));
  EXPECT_FALSE(decodificar_imagem(png.substr(0, png.size() - 20)));
  // 4097 x 4096 is past 16 megapixels: refused from its header, with no pixel memory asked for.
  EXPECT_FALSE(decodificar_imagem(png_rgb(4097, 4096, linha, {})));
  EXPECT_LT(maior_pedido_do_decodificador(), std::size_t{1} << 20);
}

}  // namespace
}  // namespace vozelo::perfil
