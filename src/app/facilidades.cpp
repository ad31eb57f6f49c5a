// The bridge that feeds the dispatcher (see app/facilidades.hpp).
#include "app/facilidades.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/inicio.hpp"
#include "base/utf8.hpp"

namespace vozelo::app {

void ligar_ponte(plataforma::Janelas& janelas, lib::Despachante& despachante,
                 std::vector<std::string> janelas_com_facilidades) {
  // The callback owns the list of labels but only refers to the dispatcher, which must outlive it.
  janelas.ao_comando([&despachante, permitidas = std::move(janelas_com_facilidades)](
                         std::string nome, base::json::Valor argumentos, std::string rotulo,
                         plataforma::Janelas::Responder responder) {
    // Only names with the prefix are checked; the others pass from any window. The label must
    // match exactly, and an empty list refuses each "plugin:" call. The return keeps a refused
    // call from being answered twice.
    if (nome.starts_with(kPrefixoDoShell) &&
        std::find(permitidas.begin(), permitidas.end(), rotulo) == permitidas.end()) {
      responder(false, fmt::format("a janela {} não pode usar {}", base::eco(rotulo), base::eco(nome)));
      return;
    }
    despachar_da_pagina(despachante, std::move(nome), std::move(argumentos), std::move(rotulo), std::move(responder));
  });
}

}  // namespace vozelo::app
