/*
 * Saves, reads and removes a profile photo in temporary folders and checks what each step leaves
 * on disk. The picture goes in as base64, bare or inside a data URL, and is stored as `perfil.png`
 * with an identical copy in the resguardo folder. Reading gives the stored file back as a PNG data
 * URL, and removing deletes both files. Saving checks the text first, then the size, then the
 * picture, so an input with two faults reports the earlier one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "apoio/imagens.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "app/lojas.hpp"
#include "lib/resguardo.hpp"
#include "perfil/base64.hpp"
#include "perfil/foto.hpp"
#include "perfil/imagem.hpp"

namespace vozelo::perfil {
namespace {

using teste::bmp;
using teste::png_que_declara;

std::string base64_de(std::string_view b) { return codificar_base64(b); }

TEST(Base64, CanonicoEEstrito) {
  EXPECT_EQ(codificar_base64("f"), "Zg==");
  EXPECT_EQ(codificar_base64("fo"), "Zm8=");
  EXPECT_EQ(codificar_base64("foo"), "Zm9v");
  EXPECT_EQ(decodificar_base64("Zm9vYg=="), "foob");
  EXPECT_EQ(decodificar_base64(""), "");
  // Each byte string has one accepted spelling. "Zh==" would also give "f", but h leaves a nonzero
  // bit among the four that are dropped; "Zm9=" does the same with its two. Missing or inner
  // padding, whitespace and the URL alphabet's "-" are refused too.
  for (const char* ruim : {"Zg", "Zg=", "Zh==", "Zm9=", "Zm9v\nYg==", "Zm 9v", "Z===", "Zg==Zg==", "Zm-v"})
    EXPECT_FALSE(decodificar_base64(ruim)) << ruim;
}

TEST(Foto, BmpViraPngELerFotoDevolveDataUrlPng) {
  teste::PastaTemporaria pasta;
  const auto dados = pasta / "dados";
  auto r = salvar_foto(dados, "data:image/bmp;base64," + base64_de(bmp(3, 2)));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->starts_with("data:image/png;base64,"));
  const std::string png = pasta.ler(dados / "perfil.png");
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Saving returns the same text as a later read, so a caller can show the photo without reading
  // it again.
  EXPECT_EQ(ler_foto(dados), *r);
  EXPECT_EQ(pasta.ler(lib::pasta_de_resguardo(dados) / "perfil.png"), png);
}

TEST(Foto, AceitaBase64NuEMarcaDeOutroTipoComEspacosNasPontas) {
  if (!png_disponivel()) GTEST_SKIP() << "esta construção não decodifica PNG";
  teste::PastaTemporaria pasta;
  const std::string png = *para_png(bmp(2, 2));
  EXPECT_TRUE(salvar_foto(pasta.caminho(), base64_de(png)));
  // The declared type is ignored in favour of the bytes, and whitespace is trimmed at the ends
  // only; a line break inside the base64 is refused in the next test.
  EXPECT_TRUE(salvar_foto(pasta.caminho(), "data:image/jpeg;base64,  " + base64_de(png) + "\n"));
}

TEST(Foto, RecusasNaOrdemDosPassos) {
  teste::PastaTemporaria pasta;
  const std::string png = *para_png(bmp(2, 2));
  // The last two cases fix the order: bytes that are both too many and no picture report the size,
  // but one bad character at the end of the same text reports the base64.
  const struct {
    std::string texto;
    const char* falha;
  } casos[] = {
      {"data:image/png;base64," + base64_de(png).insert(8, "\n"), "não consegui ler essa imagem"},
      {"data:image/png;base64,%%%%", "não consegui ler essa imagem"},
      {base64_de("isto é só um texto, não uma imagem"), "esse arquivo não é uma imagem"},
      {base64_de(std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'j')), "esse arquivo não é uma imagem"},
      {base64_de(std::string(kMaiorFoto + 1, 'x')), "essa imagem é grande demais"},
      {base64_de(std::string(kMaiorFoto + 1, 'x')) + "!", "não consegui ler essa imagem"},
  };
  for (const auto& c : casos) {
    auto r = salvar_foto(pasta.caminho(), c.texto);
    ASSERT_FALSE(r) << c.falha;
    EXPECT_EQ(r.error(), c.falha);
  }
  EXPECT_FALSE(ler_foto(pasta.caminho()));  // nothing was written
}

TEST(Foto, ExatamenteQuatroMiBPassaNaConferenciaDeTamanho) {
  // A BMP whose file is exactly 4 MiB: it passes the size check and decodes.
  const std::int32_t w = 1024;
  const std::uint32_t linha = w * 3;
  // A row of 1024 * 3 = 3072 bytes needs no padding, and 54 is the size of the headers. 1365 whole
  // rows fit, which makes 4193334 bytes; the resize adds the last 970, which the decoder tolerates
  // after the pixels.
  std::string b = bmp(w, static_cast<std::int32_t>((kMaiorFoto - 54) / linha));
  b.resize(kMaiorFoto, '\0');
  teste::PastaTemporaria pasta;
  auto r = salvar_foto(pasta.caminho(), base64_de(b));
  EXPECT_TRUE(r) << r.error();
  b.push_back('\0');
  EXPECT_EQ(salvar_foto(pasta.caminho(), base64_de(b)).error(), "essa imagem é grande demais");
}

TEST(Foto, DimensoesEnormesRecusadasSemPedirAMemoria) {
  teste::PastaTemporaria pasta;
  for (const std::string& arquivo : {png_que_declara(60000, 60000), bmp(40000, 40000, false)}) {
    auto r = salvar_foto(pasta.caminho(), base64_de(arquivo));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "esse arquivo não é uma imagem");
    // The refusal must come from the declared dimensions: the largest request stays under 1 MiB,
    // while the pixels would take gigabytes.
    EXPECT_LT(maior_pedido_do_decodificador(), std::size_t{1} << 20);
  }
}

TEST(Foto, SemArquivoOuVazioENadaERemoverSemFotoDaCerto) {
  teste::PastaTemporaria pasta;
  EXPECT_FALSE(ler_foto(pasta.caminho()));
  // An empty file counts as no photo, not as an empty picture.
  pasta.escrever(pasta / "perfil.png", "");
  EXPECT_FALSE(ler_foto(pasta.caminho()));
  EXPECT_TRUE(remover_foto(pasta.caminho()));
  // The second call finds nothing to delete and still succeeds, so removal can be repeated.
  EXPECT_TRUE(remover_foto(pasta.caminho()));
}

TEST(Foto, RemoverApagaTambemACopiaDeResguardo) {
  teste::PastaTemporaria pasta;
  const auto dados = pasta / "dados";
  ASSERT_TRUE(salvar_foto(dados, base64_de(bmp(2, 2))));
  // Without this check, the later one for a missing copy would also pass if no copy had ever been
  // made.
  ASSERT_TRUE(std::filesystem::exists(lib::pasta_de_resguardo(dados) / "perfil.png"));
  ASSERT_TRUE(remover_foto(dados));
  EXPECT_FALSE(ler_foto(dados));
  EXPECT_FALSE(std::filesystem::exists(lib::pasta_de_resguardo(dados) / "perfil.png"));
  // A copy left behind would let a restore bring the removed photo back; 0 means nothing was
  // restored.
  EXPECT_EQ(lib::restaurar_resguardo(dados, app::lojas_declaradas()), 0);
}

}  // namespace
}  // namespace vozelo::perfil
