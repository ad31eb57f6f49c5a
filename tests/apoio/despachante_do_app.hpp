// A dispatcher for tests whose supplied values (the application, the state and everything the areas' handlers
// take of them) come from the given state getter and application, as the program's composition root
// provides them.
#pragma once

#include <utility>

#include "app/fornecedores.hpp"
#include "lib/despacho.hpp"

namespace vozelo::teste {

struct DespachanteDoApp : lib::Despachante {
  DespachanteDoApp(base::Agendador& tarefas, app::LerEstado ler_estado, nucleo::Aplicativo* app = nullptr)
      : lib::Despachante(tarefas) {
    app::fornecer_do_app(*this, std::move(ler_estado), app);
  }
};

}  // namespace vozelo::teste
