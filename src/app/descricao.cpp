/*
 * Fills in the values fixed at build time; the pages are listed by file name, while the windows
 * granted the facilities are listed by label.
 */
#include "app/descricao.hpp"

#include "app/inicio.hpp"
#include "plataforma/pastas.hpp"

#ifndef VOZELO_VERSAO
#define VOZELO_VERSAO "0.0.0"
#endif

namespace vozelo::app {

DescricaoDoApp descrever_app() {
  DescricaoDoApp d;
  d.identificador = std::string(plataforma::kIdentificadorDoApp);
  d.nome = "Vozelo";
  d.versao = VOZELO_VERSAO;
  d.janelas = {janela_principal()};
  d.paginas = {"index.html", "barra.html", "notepad.html"};
  d.janelas_com_facilidades = {"main", "barra", "notepad"};
  return d;
}

}  // namespace vozelo::app
