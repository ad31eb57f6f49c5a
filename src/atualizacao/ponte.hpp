// The shell's own bridge messages: the updater and the process control are facilities of the shell, not page
// commands, so the pages reach them through reserved names that the command table never holds (a name
// beginning with "plugin:"), sent and answered exactly like a command (plataforma/ponte_das_paginas.hpp):
//
//   "plugin:atualizador|verificar"          {}            -> null | {"versao","notas","pelo_sistema"}
//   "plugin:atualizador|baixar_e_instalar"  {"versao": V} -> null once installed; events "vozelo:atualizacao"
//                                                            {"baixados": N, "total": M} while downloading
//   "plugin:processo|reiniciar"             {}            -> null; the restart follows once no dictation runs
//
// A rejection is the Portuguese text of the failure. `tratar_mensagem_do_shell` runs on the bridge's thread
// (the main thread) and never blocks it: the network and the waits happen on the task runtime, and the
// responder (callable from any thread) is called exactly once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "atualizacao/atualizador.hpp"
#include "atualizacao/portao.hpp"
#include "base/json.hpp"
#include "base/tarefas.hpp"
#include "lib/eventos.hpp"

namespace vozelo::atualizacao {

inline constexpr std::string_view kMensagemVerificar = "plugin:atualizador|verificar";
inline constexpr std::string_view kMensagemInstalar = "plugin:atualizador|baixar_e_instalar";
inline constexpr std::string_view kMensagemReiniciar = "plugin:processo|reiniciar";
inline constexpr std::string_view kEventoDeProgresso = "vozelo:atualizacao";

struct FacilidadesDoShell {
  std::shared_ptr<Atualizador> atualizador;  // null: this program has no updater (the check finds nothing)
  std::shared_ptr<PortaoDeOcioso> portao;    // the restart waits for it; null: restarts at once
  base::Agendador* tarefas = nullptr;        // runs the blocking work; must outlive every call
  lib::Emissor emitir;
  std::function<void()> reiniciar;  // any thread: asks the process control for a restart
};

using ResponderAoShell = std::function<void(bool ok, std::string texto)>;

// Answers a reserved message and returns true; a name that is not one of the three above returns false
// with `responder` untouched (the command dispatcher answers it).
bool tratar_mensagem_do_shell(const FacilidadesDoShell& shell, std::string_view nome, std::string_view argumentos_json,
                              ResponderAoShell& responder);

}  // namespace vozelo::atualizacao
