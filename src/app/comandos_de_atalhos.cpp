// The page commands of `atalhos` wired to the shared state (see app/comandos_das_areas.hpp).
#include "app/comandos_das_areas.hpp"

#include "app/estado.hpp"
#include "atalhos/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

void registrar_comandos_de_atalhos(lib::Despachante& d) {
  using namespace atalhos;
  d.registrar_comando("ler_atalhos", [](AppState& s) { return ler_atalhos(s.atalhos); });
  d.registrar_comando("salvar_atalhos", [](AppState& s, ListaDeAtalhos novos) {
    return salvar_atalhos(s.pasta_de_dados, s.atalhos, std::move(novos));
  });
}

}  // namespace vozelo::app
