// The profile's page commands attached to their names (see perfil/comandos.hpp).
#include "lib/despacho.hpp"
#include "lib/fornecidos.hpp"
#include "perfil/comandos.hpp"

namespace vozelo::perfil {

// The lambdas only adapt arguments: name and data commands receive the account, picture commands
// receive the data folder and pass on just its path. They capture nothing, so the handlers hold no
// reference to this call's locals. Text arrives by value, so each handler owns its copy.
void registrar_comandos(lib::Despachante& d) {
  d.registrar_comando("perfil_dados", [](conta::Conta& c) { return comandos::perfil_dados(c); });
  d.registrar_comando("perfil_salvar_nome",
                      [](conta::Conta& c, std::string nome) { return comandos::perfil_salvar_nome(c, nome); });
  d.registrar_comando("perfil_foto", [](lib::PastaDeDados& pasta) { return comandos::perfil_foto(pasta.caminho); });
  d.registrar_comando("perfil_salvar_foto", [](lib::PastaDeDados& pasta, std::string base64) {
    return comandos::perfil_salvar_foto(pasta.caminho, base64);
  });
  d.registrar_comando("perfil_remover_foto",
                      [](lib::PastaDeDados& pasta) { return comandos::perfil_remover_foto(pasta.caminho); });
}

}  // namespace vozelo::perfil
