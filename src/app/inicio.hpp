// Start-up: `rodar_app` wires the application (single instance, the shell's facilities, window-event handler,
// command dispatcher, setup step), builds the application description on its own thread and hands the main
// thread to the event loop; `preparar_app` is the setup step, run once on the main thread when the loop is
// ready (its steps in order in docs/DESIGN.md).
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "nucleo/aplicativo.hpp"
#include "lib/despacho.hpp"
#include "plataforma/atualizador.hpp"
#include "plataforma/instancia.hpp"

namespace vozelo::app {

// What the program starts on: the application, the windows and tray (either may be null: tests, the dispatch
// host), the facilities the application handle holds (`plataforma`, handed over whole) and what only the
// start and the end use.
struct Partida {
  plataforma::Aplicacao& aplicacao;
  plataforma::InstanciaUnica* instancia = nullptr;
  plataforma::Janelas* janelas = nullptr;
  plataforma::Bandeja* bandeja = nullptr;
  nucleo::ValoresDoProcesso* processo = nullptr;  // null: the process's own
  base::Relogio* relogio = nullptr;               // null: the system clock
  hotkey::ManipuladorDeTeclas* manipulador_de_teclas = nullptr;  // null: the application's own
  nucleo::Plataforma plataforma = {};
  std::shared_ptr<plataforma::SistemaDeAtualizacao> sistema_de_atualizacao = nullptr;  // null: no updater
  // At the end, how long to wait for the tasks still running before the application and the dispatcher go.
  std::chrono::milliseconds espera_ao_sair{2000};
  // Past that wait, how long a recording still on its way to the pending folder may take to get there: it is
  // the local disk, so only a disk that has stopped answering is given up on.
  std::chrono::milliseconds espera_pelo_disco{30'000};
  // Takes the application and the dispatcher when a task still ran past `espera_ao_sair` (tests keep them
  // until their runtime is joined); empty: they are left to the process's end, which follows at once.
  std::function<void(std::shared_ptr<void>)> guardar_restos = {};
};

// The panel window of the application description.
plataforma::AtributosDeJanela janela_principal();

// Registers every area's command handlers with the dispatcher, the shell's facilities among them (but the
// updater's, which `rodar_app` registers with the updater it builds).
void registrar_comandos(lib::Despachante& despachante);

// One page call, from the bridge, to the dispatcher: `argumentos` as the bridge read them from the page's
// message, `janela` the label of the calling window.
void despachar_da_pagina(lib::Despachante& despachante, std::string nome, base::json::Valor argumentos,
                         std::string janela, plataforma::Janelas::Responder responder);


// The setup step. Error: the data folder cannot be resolved, a hotkey thread cannot be started, or the tray
// cannot be built.
std::expected<void, std::string> preparar_app(nucleo::Aplicativo& app);

// Runs the program on the main thread and returns its exit code: 0 at once for a second launch that handed
// over. `tarefas` is the task runtime, which must outlive every task it runs (the program never destroys it);
// when the loop ends it takes no new task, and the application and the dispatcher, which running tasks use,
// are destroyed only once none runs (see `Partida::guardar_restos`).
// `ao_montar` (tests) is called with the application handle once everything is wired, before the loop runs.
int rodar_app(Partida& partida, base::Agendador& tarefas,
              std::function<void(nucleo::Aplicativo&)> ao_montar = {});

}  // namespace vozelo::app
