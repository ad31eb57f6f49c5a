#include "app/montagem_da_sincronia.hpp"

#include "app/estado.hpp"

namespace vozelo::sincronia {

std::shared_ptr<Sincronia> montar_sincronia(app::Aplicativo& app) {
  return std::make_shared<Sincronia>(app.tarefas, [&app] {
    app::AppState* estado = app.ler_estado();
    if (estado && estado->conta) sincronizar_ajustes(*estado->conta, *estado);
  });
}

}  // namespace vozelo::sincronia
