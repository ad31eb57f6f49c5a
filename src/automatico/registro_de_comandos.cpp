// Automatic mode's page commands attached to their names (see automatico/comandos.hpp).
#include "automatico/comandos.hpp"
#include "lib/despacho.hpp"
#include "lib/fornecidos.hpp"

namespace vozelo::automatico {

// The handlers name the shared objects they need as reference parameters and take the page's texts
// by value after them. That ownership matters, because the commands accept only views of those
// texts: the strings live until the handler returns, by which time the listing has been built.
void registrar_comandos(lib::Despachante& d) {
  using estilos::GuardaDeEstilos;
  d.registrar_comando("apps_dos_modos",
                      [](GuardaDoMapa& mapa, GuardaDeEstilos& estilos) { return apps_dos_modos(mapa, estilos); });
  d.registrar_comando("lugares_vistos", [](GuardaDeLugares& lugares, GuardaDoMapa& mapa, GuardaDeEstilos& estilos) {
    return lugares_vistos(lugares, mapa, estilos);
  });
  // The path is taken out of its wrapper here, so the command itself needs only a plain path.
  d.registrar_comando("app_no_modo", [](lib::PastaDeDados& pasta, GuardaDoMapa& mapa, GuardaDeEstilos& estilos,
                                        std::string chave, std::string modo) {
    return app_no_modo(pasta.caminho, mapa, estilos, chave, modo);
  });
  d.registrar_comando("app_fora_do_modo", [](lib::PastaDeDados& pasta, GuardaDoMapa& mapa,
                                             GuardaDeEstilos& estilos, std::string chave) {
    return app_fora_do_modo(pasta.caminho, mapa, estilos, chave);
  });
}

}  // namespace vozelo::automatico
