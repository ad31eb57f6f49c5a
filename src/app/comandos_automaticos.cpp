// The page commands of `automatico` wired to the shared state (see app/comandos_das_areas.hpp).
#include "app/comandos_das_areas.hpp"

#include "nucleo/estado.hpp"
#include "automatico/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

// Each lambda picks the stores its handler needs out of the shared state, so the handlers are not
// tied to AppState. app_no_modo and app_fora_do_modo also receive the data folder, which the two
// listing commands do without.
void registrar_comandos_automaticos(lib::Despachante& d) {
  using namespace automatico;
  d.registrar_comando("apps_dos_modos", [](nucleo::AppState& s) { return apps_dos_modos(s.mapa_automatico, s.estilos); });
  d.registrar_comando("lugares_vistos", [](nucleo::AppState& s) {
    return lugares_vistos(s.lugares_visitados, s.mapa_automatico, s.estilos);
  });
  // Both arguments are plain strings, so the compiler would not notice chave and modo swapped.
  d.registrar_comando("app_no_modo", [](nucleo::AppState& s, std::string chave, std::string modo) {
    return app_no_modo(s.pasta_de_dados, s.mapa_automatico, s.estilos, chave, modo);
  });
  d.registrar_comando("app_fora_do_modo", [](nucleo::AppState& s, std::string chave) {
    return app_fora_do_modo(s.pasta_de_dados, s.mapa_automatico, s.estilos, chave);
  });
}

}  // namespace vozelo::app
