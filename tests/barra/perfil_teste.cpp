// The bar profile: its JSON bytes and where its label comes from.
#include <gtest/gtest.h>

#include "barra/perfil.hpp"

namespace vozelo::barra {
namespace {

// Sets just the id and the name; the other fields of the style keep their defaults, as the profile
// cases here don't set them.
estilos::Estilo estilo(std::string id, std::string nome) {
  estilos::Estilo e;
  e.id = std::move(id);
  e.nome = std::move(nome);
  return e;
}

// The raw text pins key order, the lack of spaces and the escaping of quotes. The mode stays the
// id, while the label comes from the name of the matching style.
TEST(PerfilDaBarra, BytesDoJson) {
  lib::Config c;
  c.atalho = "Ctrl+Alt";
  c.modo = "cru";
  c.barra_sempre = false;
  c.tema = "claro";
  const auto p = perfil_da_barra(c, {estilo("cru", "Cru \"sem\" ajuste")});
  EXPECT_EQ(serializar_perfil_barra(p),
            R"({"atalho":"Ctrl+Alt","modo":"cru","modo_rotulo":"Cru \"sem\" ajuste","sempre":false,"tema":"claro"})");
}

TEST(PerfilDaBarra, Rotulo) {
  // The expected label is read from the built-in list instead of being typed here, so renaming
  // that style doesn't break the case.
  const auto embutidos = estilos::estilos_padrao();
  const estilos::Estilo* cru = estilos::estilo_por_id(embutidos, "cru");
  ASSERT_NE(cru, nullptr);
  struct Caso {
    const char* nome;
    std::string modo;
    estilos::ListaDeEstilos lista;
    std::string rotulo;
  } casos[] = {
      {"estilo embutido", "cru", embutidos, cru->nome},
      {"estilo apagado", "meu-estilo", embutidos, "meu-estilo"},
      {"sem estilos", "prompt", {}, "prompt"},
      {"ids repetidos: o primeiro", "x", {estilo("y", "Ypsilon"), estilo("x", "Primeiro"), estilo("x", "Segundo")},
       "Primeiro"},
      {"id comparado byte a byte", "Cru", {estilo("cru", "Cru")}, "Cru"},
      {"id com espaço", "cru ", {estilo("cru", "Nome")}, "cru "},
  };
  // With no exact id match the label falls back to the mode itself: "Cru" against the id "cru"
  // gives "Cru", and a trailing space is enough to miss. The mode must come back unchanged in
  // every case.
  for (const auto& c : casos) {
    lib::Config config;
    config.modo = c.modo;
    const auto p = perfil_da_barra(config, c.lista);
    EXPECT_EQ(p.modo_rotulo, c.rotulo) << c.nome;
    EXPECT_EQ(p.modo, c.modo) << c.nome;
  }
}

}  // namespace
}  // namespace vozelo::barra
