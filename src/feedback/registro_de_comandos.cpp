// The feedback's page command attached to its name (see feedback/comandos.hpp).
#include "feedback/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::feedback {

void registrar_comandos(lib::Despachante& d) {
  d.registrar_comando("feedback_enviar", [](conta::Conta& c, std::optional<std::uint8_t> nota, std::string texto,
                                            std::string de_onde) {
    return comandos::feedback_enviar(c, nota, texto, de_onde);
  });
}

}  // namespace vozelo::feedback
