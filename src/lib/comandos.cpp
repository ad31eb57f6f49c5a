// The shell's own page commands (see lib/comandos.hpp).
#include "lib/comandos.hpp"

namespace vozelo::lib {

// The first key, "rodape", is also the default of `barra_ancora` in the settings record, so the
// two must change together.
std::vector<std::pair<std::string, std::string>> listar_ancoras() {
  return {{"rodape", "Rodapé, no centro"},
          {"topo", "Topo, no centro"},
          {"esquerda", "Canto inferior esquerdo"},
          {"direita", "Canto inferior direito"},
          {"topo-esquerda", "Canto superior esquerdo"},
          {"topo-direita", "Canto superior direito"},
          {"livre", "Onde eu arrastei"}};
}

// The name must exist in the dispatcher's command table.
void registrar_comandos_do_nucleo(Despachante& d) {
  d.registrar_comando("listar_ancoras", [] { return listar_ancoras(); });
}

}  // namespace vozelo::lib
