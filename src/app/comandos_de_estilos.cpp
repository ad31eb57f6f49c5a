// The page commands of `estilos` wired to the shared state (see app/comandos_das_areas.hpp).
#include "app/comandos_das_areas.hpp"

#include "nucleo/emissor.hpp"
#include "nucleo/estado.hpp"
#include "barra/barra.hpp"
#include "estilos/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

namespace {

// Builds the callback that sends the bar its profile from a list of styles. The lambda keeps its
// own copy of the bar pointer, not a reference to the state.
estilos::AtualizarBarra perfil_da_barra_de(nucleo::AppState& s) {
  // An empty function stands for having no bar to update.
  if (!s.barra) return {};
  return [barra = s.barra](const estilos::ListaDeEstilos& l) { barra->emitir_perfil(l); };
}

}  // namespace

void registrar_comandos_de_estilos(lib::Despachante& d) {
  using namespace estilos;
  d.registrar_comando("ler_estilos", [](nucleo::AppState& s) { return ler_estilos(s.estilos); });
  d.registrar_comando("listar_modos", [](nucleo::AppState& s) { return listar_modos(s.estilos); });
  d.registrar_comando("novo_id_de_estilo",
                      [](nucleo::AppState& s, std::string nome) { return novo_id_de_estilo(s.estilos, nome); });
  // A renamed style reaches the bar page at once (its profile, "vozelo:barra").
  d.registrar_comando("salvar_estilos", [](nucleo::AppState& s, ListaDeEstilos novos) {
    // The callback is built on each call, not at registration, so a bar placed in the state later
    // is still found.
    return salvar_estilos(s.pasta_de_dados, s.estilos, std::move(novos), perfil_da_barra_de(s));
  });
  // Restoring passes the same callback as saving, so the bar can follow restored names as well.
  d.registrar_comando("restaurar_estilos",
                      [](nucleo::AppState& s) { return restaurar_estilos(s.pasta_de_dados, s.estilos, perfil_da_barra_de(s)); });
  // Aplicativo is asked for only to build the event emitter; unlike saving and restoring, this
  // command passes no bar callback.
  d.registrar_comando("aprender_regra", [](nucleo::Aplicativo& app, nucleo::AppState& s, std::string modo,
                                           std::string regra) {
    return aprender_regra(s.pasta_de_dados, s.estilos, modo, regra, emissor_do_app(app));
  });
}

}  // namespace vozelo::app
