/*
 * Registers the `testar_texto` command, which hands the phrase, the state's dictionary and
 * shortcuts, and `limpar_texto_ditado` as the clean-up step to `atalhos::testar_texto`, returning
 * its answer.
 */
#include "texto/comandos.hpp"

#include "atalhos/comandos.hpp"
#include "lib/despacho.hpp"
#include "lib/estado.hpp"
#include "texto/cadeia.hpp"

namespace vozelo::texto {

void registrar_comandos_do_texto(lib::Despachante& d) {
  d.registrar_comando("testar_texto", [](lib::AppState& estado, std::string frase) {
    return atalhos::testar_texto(frase, estado.dicionario, estado.atalhos,
                                 [](std::string_view t) { return limpar_texto_ditado(t); });
  });
}

}  // namespace vozelo::texto
