// The page commands of `atalhos` wired to the shared state (see app/comandos_das_areas.hpp).
#include "app/comandos_das_areas.hpp"

#include "nucleo/estado.hpp"
#include "atalhos/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

void registrar_comandos_de_atalhos(lib::Despachante& d) {
  using namespace atalhos;
  d.registrar_comando("ler_atalhos", [](nucleo::AppState& s) { return ler_atalhos(s.atalhos); });
  d.registrar_comando("salvar_atalhos", [](nucleo::AppState& s, ListaDeAtalhos novos) {
    auto salvo = salvar_atalhos(s.pasta_de_dados, s.atalhos, std::move(novos));
    // Built here, on the page's save, so the next dictation finds the lookup ready.
    if (salvo) atalhos_de(s.atalhos, s.atalhos_prontos);
    return salvo;
  });
}

}  // namespace vozelo::app
