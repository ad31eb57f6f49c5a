/*
 * Builds the run scheduler whose round looks the application state up anew and synchronises only
 * when an account is present.
 */
#include "sincronia/montagem.hpp"

#include "lib/estado.hpp"

namespace vozelo::sincronia {

std::shared_ptr<Sincronia> montar_sincronia(lib::Aplicativo& app) {
  return std::make_shared<Sincronia>(app.tarefas, [&app] {
    lib::AppState* estado = app.ler_estado();
    if (estado && estado->conta) sincronizar_ajustes(*estado->conta, *estado);
  });
}

}  // namespace vozelo::sincronia
