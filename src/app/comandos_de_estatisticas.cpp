// The page commands of `estatisticas` wired to the shared state (see app/comandos_das_areas.hpp).
#include "app/comandos_das_areas.hpp"

#include "nucleo/estado.hpp"
#include "estatisticas/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

void registrar_comandos_de_estatisticas(lib::Despachante& d) {
  using namespace estatisticas;
  d.registrar_comando("ler_estatisticas", [](nucleo::AppState& s) { return ler_estatisticas(s.estatisticas); });
}

}  // namespace vozelo::app
