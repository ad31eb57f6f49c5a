// The updater's assembly: the build's settings (manifest addresses, release key, version), the platform's
// HTTP client and system half, the idle gate over the dictation's busy flag, the log and the windows'
// events; and the bridge that hands the shell's reserved messages to it and every other page call to the
// command dispatcher. Main thread, while the application is being built.
#pragma once

#include <memory>

#include "atualizacao/ponte.hpp"
#include "app/aplicativo.hpp"
#include "lib/despacho.hpp"
#include "plataforma/atualizador.hpp"
#include "plataforma/janelas.hpp"

namespace vozelo::app {

// The settings baked into this build.
atualizacao::ConfiguracaoDoAtualizador configuracao_do_atualizador();

// Null `sistema` or no HTTP client: no updater (the check finds nothing).
atualizacao::FacilidadesDoShell montar_atualizador(Aplicativo& app,
                                                   std::shared_ptr<plataforma::SistemaDeAtualizacao> sistema);

// Feeds the windows' page calls: the shell's reserved messages to `shell`, every other call to the dispatcher.
void ligar_ponte_com_o_shell(plataforma::Janelas& janelas, lib::Despachante& despachante,
                             atualizacao::FacilidadesDoShell shell);

}  // namespace vozelo::app
