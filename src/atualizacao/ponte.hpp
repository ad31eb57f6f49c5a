// The updater's page commands: the updater and the restart are facilities of the shell, entries of the command
// table under the names the pages have always sent (lib/tabela_de_comandos.cpp):
//
//   "plugin:atualizador|verificar"          {}            -> null | {"versao","notas","pelo_sistema"}
//   "plugin:atualizador|baixar_e_instalar"  {"versao": V} -> null once installed; events "vozelo:atualizacao"
//                                                            {"baixados": N, "total": M} while downloading
//   "plugin:processo|reiniciar"             {}            -> null; the restart follows once no dictation runs
//
// A rejection is the Portuguese text of the failure. The check and the install are task commands (the network
// never runs on the bridge's thread); the install answers from the updater's own callback, once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "atualizacao/atualizador.hpp"
#include "atualizacao/portao.hpp"
#include "base/json.hpp"
#include "lib/despacho.hpp"
#include "lib/eventos.hpp"

namespace vozelo::atualizacao {

inline constexpr lib::Evento kEventoDeProgresso = "vozelo:atualizacao";

struct FacilidadesDoShell {
  std::shared_ptr<Atualizador> atualizador;  // null: this program has no updater (the check finds nothing)
  std::shared_ptr<PortaoDeOcioso> portao;    // the restart waits for it; null: restarts at once
  lib::Emissor emitir;
  std::function<void()> reiniciar;  // any thread: asks the process control for a restart
};

// Registers the three commands above, which share `shell`.
void registrar_comandos_do_atualizador(lib::Despachante& despachante, FacilidadesDoShell shell);

}  // namespace vozelo::atualizacao
