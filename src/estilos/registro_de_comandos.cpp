// The styles' page commands attached to their names (see estilos/comandos.hpp).
#include "estilos/comandos.hpp"
#include "lib/despacho.hpp"
#include "lib/fornecidos.hpp"

namespace vozelo::estilos {

// Attaches each command under the name the page calls it by. Parameters taken by reference are
// shared objects of the application; those taken by value belong to the one call.
void registrar_comandos(lib::Despachante& d) {
  d.registrar_comando("ler_estilos", [](GuardaDeEstilos& estilos) { return ler_estilos(estilos); });
  d.registrar_comando("listar_modos", [](GuardaDeEstilos& estilos) { return listar_modos(estilos); });
  d.registrar_comando("novo_id_de_estilo",
                      [](GuardaDeEstilos& estilos, std::string nome) { return novo_id_de_estilo(estilos, nome); });
  // A renamed style reaches the bar page at once (its profile, "vozelo:barra").
  d.registrar_comando("salvar_estilos", [](lib::PastaDeDados& pasta, GuardaDeEstilos& estilos, AvisoDaBarra& barra,
                                           ListaDeEstilos novos) {
    // `novos` is this call's own copy, so it can be moved on instead of copied again.
    return salvar_estilos(pasta.caminho, estilos, std::move(novos), barra.atualizar);
  });
  // Takes the bar's refresh as saving does, since a restore can change names too.
  d.registrar_comando("restaurar_estilos", [](lib::PastaDeDados& pasta, GuardaDeEstilos& estilos, AvisoDaBarra& barra) {
    return restaurar_estilos(pasta.caminho, estilos, barra.atualizar);
  });
  // Hands over the application's emitter where saving and restoring hand over the bar's refresh.
  d.registrar_comando("aprender_regra", [](lib::EmissorDoApp& emissor, lib::PastaDeDados& pasta,
                                           GuardaDeEstilos& estilos, std::string modo, std::string regra) {
    return aprender_regra(pasta.caminho, estilos, modo, regra, emissor.emitir);
  });
}

}  // namespace vozelo::estilos
