// The data folder's lock: one holder at a time, and whoever fails to take it reads where the holder is.
#include <gtest/gtest.h>

#include <variant>

#include "apoio/pasta_temporaria.hpp"
#include "plataforma/linux/trava_da_instancia.hpp"

namespace vozelo::plataforma::linux_ {
namespace {

TEST(TravaDaInstancia, UmDonoPorVezEQuemChegaDepoisLeOndeEleEsta) {
  teste::PastaTemporaria pasta;
  auto primeira = TravaDaInstancia::tomar(pasta.caminho());
  ASSERT_TRUE(primeira) << primeira.error();
  auto* dona = std::get_if<TravaDaInstancia>(&*primeira);
  ASSERT_NE(dona, nullptr);
  ASSERT_TRUE(dona->anotar(4242, "unix:path=/run/user/1000/bus"));

  // Another open of the file is refused the lock as another process would be.
  const auto segunda = TravaDaInstancia::tomar(pasta.caminho());
  ASSERT_TRUE(segunda) << segunda.error();
  ASSERT_TRUE(std::holds_alternative<OutraInstancia>(*segunda));
  EXPECT_EQ(std::get<OutraInstancia>(*segunda), (OutraInstancia{4242, "unix:path=/run/user/1000/bus"}));

  // A holder that moved to another bus (a restart) says so over what it wrote before, longer or shorter.
  ASSERT_TRUE(dona->anotar(7, "unix:abstract=x"));
  EXPECT_EQ(TravaDaInstancia::reler(pasta.caminho()), (OutraInstancia{7, "unix:abstract=x"}));

  primeira = std::unexpected(std::string("solta"));  // the holder ends
  const auto terceira = TravaDaInstancia::tomar(pasta.caminho());
  ASSERT_TRUE(terceira) << terceira.error();
  EXPECT_TRUE(std::holds_alternative<TravaDaInstancia>(*terceira));
}

TEST(TravaDaInstancia, TextoPelaMetadeDeixaFaltarOQueNaoChegou) {
  const std::pair<const char*, OutraInstancia> casos[] = {
      {"", {}},
      {"12", {}},
      {"12\nunix:path=/a", {12, ""}},
      {"12\nunix:path=/a\n", {12, "unix:path=/a"}},
      {"x12\nunix:path=/a\n", {std::nullopt, "unix:path=/a"}},
      {"-3\n\n", {}},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(ler_texto_da_trava(texto), esperado) << texto;
  EXPECT_EQ(ler_texto_da_trava(texto_da_trava(99, "unix:path=/b")), (OutraInstancia{99, "unix:path=/b"}));
}

}  // namespace
}  // namespace vozelo::plataforma::linux_
