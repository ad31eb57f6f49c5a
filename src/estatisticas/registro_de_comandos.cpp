// The statistics' page command attached to its name (see estatisticas/comandos.hpp).
#include "estatisticas/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::estatisticas {

void registrar_comandos(lib::Despachante& d) {
  d.registrar_comando("ler_estatisticas", [](GuardaDeEstatisticas& e) { return ler_estatisticas(e); });
}

}  // namespace vozelo::estatisticas
