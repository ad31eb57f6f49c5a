/*
 * Wraps one synchronisation run in a callback that looks up state and account at each run, so it
 * can be built before either exists.
 */
#include "app/montagem_da_sincronia.hpp"

#include "nucleo/estado.hpp"

namespace vozelo::sincronia {

std::shared_ptr<Sincronia> montar_sincronia(nucleo::Aplicativo& app) {
  return std::make_shared<Sincronia>(app.tarefas, [&app] {
    nucleo::AppState* estado = app.ler_estado();
    if (estado && estado->conta) sincronizar_ajustes(*estado->conta, *estado);
  });
}

}  // namespace vozelo::sincronia
