// What the paste keeps of the user's clipboard: the owner's forms, never the protocol's own targets, the
// whole within its bound (past it, the text only and said so), and the pipe format the keeper reads.
#include <gtest/gtest.h>

#include "plataforma/conteudo_da_area.hpp"

namespace vozelo::plataforma {
namespace {

FormaDoConteudo forma(std::string alvo, std::string bytes) { return {alvo, alvo, std::move(bytes)}; }

TEST(ConteudoDaAreaTeste, GuardaAsFormasDoDonoESoElas) {
  ConteudoDaArea c;
  for (const char* alvo : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION",
                           "INSERT_PROPERTY", ""})
    EXPECT_FALSE(juntar_forma(c, forma(alvo, "x"))) << alvo;
  for (const char* alvo : {"image/png", "text/html", "UTF8_STRING", "text/uri-list", "x-special/gnome-copied-files",
                           "x-kde-passwordManagerHint"})
    EXPECT_TRUE(juntar_forma(c, forma(alvo, std::string("de ") + alvo))) << alvo;
  EXPECT_FALSE(juntar_forma(c, forma("text/html", "de novo")));  // the first answer counts
  ASSERT_EQ(c.formas.size(), 6u);
  EXPECT_EQ(*c.forma("text/html"), "de text/html");
  EXPECT_EQ(c.texto(), "de UTF8_STRING");
  EXPECT_FALSE(c.so_texto);
}

// Past the bound the picture and the markup go, the text forms stay (also those that come later), and the
// content says so; a text form that alone passes the bound is left out too.
TEST(ConteudoDaAreaTeste, PassandoDoLimiteFicaSoOTexto) {
  constexpr std::uint64_t kLimite = 100;
  ConteudoDaArea c;
  EXPECT_TRUE(juntar_forma(c, forma("text/html", std::string(30, 'h')), kLimite));
  EXPECT_TRUE(juntar_forma(c, forma("STRING", "latim"), kLimite));
  EXPECT_FALSE(juntar_forma(c, forma("image/png", std::string(60, 'p')), kLimite));
  EXPECT_TRUE(c.so_texto);
  EXPECT_EQ(c.forma("text/html"), nullptr);
  EXPECT_TRUE(juntar_forma(c, forma("UTF8_STRING", "olá"), kLimite));
  EXPECT_TRUE(juntar_forma(c, forma("text/plain;charset=utf-8", "olá"), kLimite));
  EXPECT_FALSE(juntar_forma(c, forma("text/uri-list", "file:///a"), kLimite));
  EXPECT_FALSE(juntar_forma(c, forma("TEXT", std::string(90, 't')), kLimite));
  std::vector<std::string> alvos;
  for (const auto& f : c.formas) alvos.push_back(f.alvo);
  EXPECT_EQ(alvos, (std::vector<std::string>{"STRING", "UTF8_STRING", "text/plain;charset=utf-8"}));
  EXPECT_LE(c.tamanho(), kLimite);
}

TEST(ConteudoDaAreaTeste, OsAlvosDeTexto) {
  for (const char* a : {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8"})
    EXPECT_TRUE(alvo_de_texto(a)) << a;
  for (const char* a : {"text/plainx", "text/html", "image/png", "text/uri-list"}) EXPECT_FALSE(alvo_de_texto(a)) << a;
}

TEST(ConteudoDaAreaTeste, PassaPeloCanoInteiroEUmCortadoERecusado) {
  ConteudoDaArea c;
  c.formas = {forma("image/png", std::string("\x89PNG\0\r\n", 7)), {"STRING", "COMPOUND_TEXT", ""}};
  c.so_texto = true;
  const std::string bytes = serializar(c);
  EXPECT_EQ(desserializar(bytes), c);
  // Cut anywhere but between two forms, the stream does not read.
  const std::size_t entre = serializar(ConteudoDaArea{{c.formas[0]}, true}).size();
  for (std::size_t corte = 0; corte < bytes.size(); ++corte)
    if (corte != 1 && corte != entre) {
      EXPECT_FALSE(desserializar(std::string_view(bytes).substr(0, corte)).has_value()) << corte;
    }
  EXPECT_FALSE(desserializar("2").has_value());
}

}  // namespace
}  // namespace vozelo::plataforma
