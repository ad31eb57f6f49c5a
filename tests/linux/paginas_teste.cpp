// The pages packed into the program are exactly the files of the built front end.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/arquivo.hpp"
#include "plataforma/paginas.hpp"

namespace vozelo::plataforma {
namespace {

namespace fs = std::filesystem;

// Compares the embedded pages with the build folder in both directions: every file on disk must be
// found by its path with equal bytes, and the set of embedded paths must equal the set on disk, so
// a leftover page fails as well. The tests after it check the content type given for an extension
// and that the lookup takes exact paths only. They all use the same lookup and the same embedded
// table.
TEST(Paginas, CadaArquivoDoDistEstaEmbutidoComOsMesmosBytes) {
  const fs::path dist = VOZELO_WEB_DIST;
  std::set<std::string> no_dist;
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    // The key has a leading slash and forward slashes: assets/a.js under the folder becomes
    // "/assets/a.js".
    const std::string caminho = "/" + fs::relative(e.path(), dist).generic_string();
    no_dist.insert(caminho);
    const auto pagina = procurar_pagina(caminho);
    ASSERT_TRUE(pagina) << caminho;
    const std::string esperado = base::ler_arquivo(e.path()).value();
    EXPECT_EQ(std::string(pagina->bytes.begin(), pagina->bytes.end()), esperado) << caminho;
  }
  std::set<std::string> embutidos;
  for (const auto& p : paginas_comprimidas()) embutidos.insert(std::string(p.caminho));
  EXPECT_EQ(embutidos, no_dist);
  for (const char* pagina : {"/index.html", "/barra.html", "/notepad.html"}) EXPECT_TRUE(no_dist.contains(pagina));
}

TEST(Paginas, TipoPelaExtensao) {
  EXPECT_EQ(procurar_pagina("/index.html")->tipo, "text/html; charset=utf-8");
  // Both start false, so a build without any script or style sheet fails instead of passing
  // unchecked.
  bool viu_js = false, viu_css = false;
  for (const auto& p : paginas_comprimidas()) {
    if (p.caminho.ends_with(".js")) viu_js = (p.tipo == "text/javascript; charset=utf-8");
    if (p.caminho.ends_with(".css")) viu_css = (p.tipo == "text/css; charset=utf-8");
  }
  EXPECT_TRUE(viu_js);
  EXPECT_TRUE(viu_css);
}

// The lookup neither normalises nor folds case: "/./index.html" and "/INDEX.HTML" miss although
// they resemble an existing page, and a query string is not cut off.
TEST(Paginas, CaminhoDesconhecidoOuTortoNaoDaNada) {
  for (const char* caminho :
       {"", "/", "index.html", "/nada.html", "/INDEX.HTML", "/index.html?x=1", "/../index.html",
        "/assets/../index.html", "/./index.html", "//index.html", "/index.html/", "\\index.html",
        "/assets\\..\\index.html", "/../../../../etc/passwd", "/assets/..", "/.."}) {
    EXPECT_FALSE(procurar_pagina(caminho)) << caminho;
  }
  // "/index.html" has 11 characters; the length 12 keeps the NUL in the view, which must not be
  // dropped to make a match.
  EXPECT_FALSE(procurar_pagina(std::string_view("/index.html\0", 12)));
}

}  // namespace
}  // namespace vozelo::plataforma
