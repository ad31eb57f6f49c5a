/*
 * Checks how change marks are kept in sincronia.json, one entry per type of data. Each test calls
 * marcar_mudanca with a folder, a type and a time, then looks at the exact text or at what
 * carregar_marcas reads back. A mark is a read, change and rewrite of the whole file, so what the
 * read rejects is lost at the next mark.
 */
#include "lib/marcas.hpp"

#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"

namespace vozelo::lib {
namespace {

TEST(Marcas, PrimeiraMarcaCriaOArquivoComUmTipo) {
  teste::PastaTemporaria pasta;
  const auto dados = pasta / "dados";
  // The folder "dados" does not exist yet; the mark has to create it along with the file.
  marcar_mudanca(dados, "dicionario", 1700000000);
  EXPECT_EQ(pasta.ler(dados / "sincronia.json"),
            "{\n  \"dicionario\": {\n    \"impressao\": 0,\n    \"servidor_em\": 0,\n    \"local_em\": 1700000000\n  }\n}");
}

TEST(Marcas, SegundaMarcaMudaSoOLocalDoTipo) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "sincronia.json",
                 R"({"estilos":{"impressao":7,"servidor_em":9,"local_em":1},"atalhos":{"impressao":3}})");
  marcar_mudanca(pasta.caminho(), "estilos", 50);
  const Marcas m = carregar_marcas(pasta.caminho());
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m.at("estilos"), (Marca{7, 9, 50, {}}));
  EXPECT_EQ(m.at("atalhos"), (Marca{3, 0, 0, {}}));  // absent keys read as 0
}

TEST(Marcas, ChaveRepetidaNaoLeNadaEAProximaMarcaReescreve) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "sincronia.json",
                 "\xEF\xBB\xBF{\"estilos\":{\"local_em\":1,\"local_em\":2},\"atalhos\":{\"impressao\":3}}");
  EXPECT_TRUE(carregar_marcas(pasta.caminho()).empty());
  marcar_mudanca(pasta.caminho(), "atalhos", 5);
  const Marcas m = carregar_marcas(pasta.caminho());
  ASSERT_EQ(m.size(), 1u);
  // The impressao of 3 is gone: the repeated local_em inside estilos made the whole file read as
  // empty, so this mark started from nothing.
  EXPECT_EQ(m.at("atalhos"), (Marca{0, 0, 5, {}}));
}

}  // namespace
}  // namespace vozelo::lib
