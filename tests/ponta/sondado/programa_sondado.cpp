// The program as it ships, for tests that drive its real pages: every HTML page also loads "/sonda.js", the
// script in the file named by VOZELO_SONDA (read at each request, so a test may change it between loads),
// and the page's "sonda" calls reach the test through the standard streams (janelas_sondadas.hpp).
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/arquivo.hpp"
#include "plataforma/paginas.hpp"
#include "programa_linux.hpp"
#include "sondado/janelas_sondadas.hpp"

namespace {

using vozelo::plataforma::Pagina;

std::optional<Pagina> pagina(std::string_view caminho) {
  if (caminho == "/sonda.js") {
    const char* arquivo = std::getenv("VOZELO_SONDA");
    if (!arquivo) return std::nullopt;
    const auto texto = vozelo::base::ler_arquivo(arquivo);
    if (!texto) return std::nullopt;
    return Pagina{{texto->begin(), texto->end()}, "text/javascript; charset=utf-8"};
  }
  auto p = vozelo::plataforma::procurar_pagina(caminho);
  if (!p || !caminho.ends_with(".html")) return p;
  // A classic script in the head runs before the page's own module, so the probe sees the page from its
  // first frame.
  std::string html(p->bytes.begin(), p->bytes.end());
  const auto fim = html.find("</head>");
  if (fim == std::string::npos) return p;
  html.insert(fim, "<script src=\"/sonda.js\"></script>");
  p->bytes.assign(html.begin(), html.end());
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  vozelo::rodar_programa_linux(argc, argv, {pagina, [](vozelo::plataforma::Janelas& janelas) {
                                              return std::make_unique<vozelo::teste::JanelasSondadas>(janelas);
                                            }});
}
