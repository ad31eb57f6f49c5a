// The page command `testar_texto`: the text chain over the dictionary and the shortcuts.
#include "app/comandos_das_areas.hpp"

#include "atalhos/comandos.hpp"
#include "dicionario/pacotes.hpp"
#include "lib/despacho.hpp"
#include "nucleo/estado.hpp"
#include "texto/cadeia.hpp"

namespace vozelo::app {

void registrar_comandos_do_texto(lib::Despachante& d) {
  d.registrar_comando("testar_texto", [](nucleo::AppState& estado, std::string frase) {
    return atalhos::testar_texto(frase, *dicionario::correcoes_de(estado.dicionario, estado.correcoes_prontas),
                                 *atalhos::atalhos_de(estado.atalhos, estado.atalhos_prontos),
                                 [](std::string_view t) { return texto::limpar_texto_ditado(t); });
  });
}

}  // namespace vozelo::app
