// The registry of the shell's facilities and the bridge that feeds them (see app/facilidades.hpp).
#include "app/facilidades.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/inicio.hpp"
#include "base/utf8.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

FacilidadesDoApp::FacilidadesDoApp(std::vector<std::string> janelas_permitidas)
    : permitidas_(std::move(janelas_permitidas)) {}

void FacilidadesDoApp::registrar(std::string nome, TratarFacilidade tratar) {
  entradas_.push_back({std::move(nome), std::move(tratar)});
}

std::vector<std::string> FacilidadesDoApp::nomes() const {
  std::vector<std::string> n;
  for (const auto& e : entradas_) n.push_back(e.nome);
  return n;
}

bool FacilidadesDoApp::tratar(std::string_view nome, std::string_view argumentos_json, std::string_view rotulo,
                              plataforma::Janelas::Responder& responder) const {
  if (!nome.starts_with(kPrefixoDoShell)) return false;
  if (std::find(permitidas_.begin(), permitidas_.end(), rotulo) == permitidas_.end()) {
    responder(false, fmt::format("a janela {} não pode usar {}", base::eco(rotulo), base::eco(nome)));
    return true;
  }
  for (const auto& e : entradas_)
    if (e.tratar && e.tratar(nome, argumentos_json, rotulo, responder)) return true;
  responder(false, fmt::format("Command {} not found", base::eco(nome)));
  return true;
}

void ligar_ponte(plataforma::Janelas& janelas, lib::Despachante& despachante, const FacilidadesDoApp& facilidades) {
  janelas.ao_comando([&despachante, &facilidades](std::string nome, std::string argumentos, std::string rotulo,
                                                  plataforma::Janelas::Responder responder) {
    if (facilidades.tratar(nome, argumentos, rotulo, responder)) return;
    despachar_da_pagina(despachante, std::move(nome), std::move(argumentos), std::move(responder));
  });
}

}  // namespace vozelo::app
