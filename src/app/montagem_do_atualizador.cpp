/*
 * Collects the updater's build settings and wires what its page commands use: the idle gate, the
 * event sender, the restart and, where possible, the updater itself. The gate is built first
 * because the updater and the returned facilities share the same one. The callbacks hold the
 * application by reference, so it must outlive them.
 */
#include "app/montagem_do_atualizador.hpp"

#include <cstdlib>

#include "lib/diario.hpp"
#include "lib/valor_da_construcao.hpp"
#include "ditado/ditado.hpp"
#include "app/inicio.hpp"

#ifndef VOZELO_ATUALIZACAO_ENDERECO
// These fallbacks only let a build that leaves a macro undefined still compile; a value the build
// defines wins.
#define VOZELO_ATUALIZACAO_ENDERECO ""
#endif
#ifndef VOZELO_ATUALIZACAO_RESERVA
#define VOZELO_ATUALIZACAO_RESERVA ""
#endif
#ifndef VOZELO_ATUALIZACAO_CHAVE
#define VOZELO_ATUALIZACAO_CHAVE ""
#endif
#ifndef VOZELO_VERSAO
#define VOZELO_VERSAO "0.0.0"
#endif

namespace vozelo::app {
using lib::valor_da_construcao;

atualizacao::ConfiguracaoDoAtualizador configuracao_do_atualizador() {
  atualizacao::ConfiguracaoDoAtualizador c;
  c.enderecos = {valor_da_construcao("VOZELO_ATUALIZACAO_ENDERECO", VOZELO_ATUALIZACAO_ENDERECO),
                 valor_da_construcao("VOZELO_ATUALIZACAO_RESERVA", VOZELO_ATUALIZACAO_RESERVA)};
  c.chave_publica = valor_da_construcao("VOZELO_ATUALIZACAO_CHAVE", VOZELO_ATUALIZACAO_CHAVE);
  c.versao_atual = VOZELO_VERSAO;
  return c;
}

atualizacao::FacilidadesDoShell montar_atualizador(nucleo::Aplicativo& app,
                                                   std::shared_ptr<plataforma::SistemaDeAtualizacao> sistema) {
  atualizacao::FacilidadesDoShell shell;
  // Busy from the start of a dictation to the end of its paste; before setup there is no dictation.
  shell.portao = std::make_shared<atualizacao::PortaoDoDitado>(
      [&app] {
        const nucleo::AppState* s = app.ler_estado();
        return s && ditado::ditado_em_curso(*s);
      },
      app.tarefas);
  shell.emitir = [&app](lib::Evento evento, const base::json::Valor& dados) { emitir(app, evento, dados); };
  // Posted to the application rather than called directly, so the caller returns before the
  // restart begins.
  shell.reiniciar = [&app] { app.aplicacao.postar([&app] { app.aplicacao.reiniciar(); }); };
  // When either half is lacking, `atualizador` stays null but the gate, events and restart are
  // still filled in, so the result remains usable.
  if (sistema && app.plataforma.cliente_http)
    shell.atualizador =
        std::make_shared<atualizacao::Atualizador>(configuracao_do_atualizador(), app.plataforma.cliente_http,
                                                   std::move(sistema), shell.portao, lib::escrever_no_diario);
  return shell;
}

}  // namespace vozelo::app
