// The updater's assembly: the build's settings (manifest addresses, release key, version), the platform's
// HTTP client and system half, the idle gate over the dictation's busy flag, the log and the windows'
// events. Its page commands are registered from what this builds (atualizacao/ponte.hpp). Main thread, while
// the application is being built.
#pragma once

#include <memory>

#include "atualizacao/ponte.hpp"
#include "nucleo/aplicativo.hpp"
#include "plataforma/atualizador.hpp"

namespace vozelo::app {

// The settings baked into this build.
atualizacao::ConfiguracaoDoAtualizador configuracao_do_atualizador();

// Null `sistema` or no HTTP client: no updater (the check finds nothing).
atualizacao::FacilidadesDoShell montar_atualizador(nucleo::Aplicativo& app,
                                                   std::shared_ptr<plataforma::SistemaDeAtualizacao> sistema);

}  // namespace vozelo::app
