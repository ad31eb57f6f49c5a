// The Vozelo program on Linux: builds the platform facilities and hands the process to the application shell.
// The task runtime is never destroyed: tasks may still be running when the loop ends, and the process ends
// right after it with the loop's exit code.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/tarefas.hpp"
#include "lib/inicio.hpp"
#include "plataforma/linux/aplicacao_gtk.hpp"
#include "plataforma/linux/bandeja_indicador.hpp"
#include "plataforma/linux/http_curl.hpp"
#include "plataforma/linux/janelas_gtk.hpp"
#include "plataforma/linux/protecao_secret.hpp"
#include "plataforma/linux/captura_pulse.hpp"
#include "plataforma/linux/flac.hpp"
#include "plataforma/linux/som_pulse.hpp"
#include "plataforma/paginas.hpp"

int main(int argc, char** argv) {
  using namespace vozelo;
  plataforma::AplicacaoGtk aplicacao(argc, argv);
  plataforma::JanelasGtk janelas(plataforma::procurar_pagina);
  plataforma::BandejaIndicador bandeja;
  auto* tarefas = new base::Tarefas();
  lib::Plataforma p{aplicacao, &aplicacao, &janelas, &bandeja, std::make_shared<plataforma::TocadorPulse>()};
  p.cliente_http = plataforma::linux_::criar_cliente_http();
  p.protecao_de_sessao = plataforma::linux_::criar_protecao_de_sessao();
  p.captador = std::make_shared<plataforma::linux::CaptadorPulse>();
  p.flac = std::make_shared<plataforma::linux::CodificadorFlacLinux>();
  const int codigo = lib::rodar_app(p, *tarefas);
  std::fflush(nullptr);
  std::_Exit(codigo);
}
