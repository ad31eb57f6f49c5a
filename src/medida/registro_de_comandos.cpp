// The usage events' page commands attached to their names (see medida/comandos.hpp).
#include "lib/despacho.hpp"
#include "medida/comandos.hpp"

namespace vozelo::medida {

void registrar_comandos(lib::Despachante& d) {
  d.registrar_comando("origem_declarar",
                      [](conta::Conta& c, std::string canal) { return comandos::origem_declarar(c, canal); });
  d.registrar_comando("medir", [](conta::Conta& c, std::string tipo, std::string instalacao) {
    return comandos::medir(c, tipo, instalacao);
  });
}

}  // namespace vozelo::medida
