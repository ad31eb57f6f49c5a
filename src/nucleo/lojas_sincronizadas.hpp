// The state's stores the account keeps a copy of, each as its area declares it (its file and its kind in the
// synchronisation, `lib::SincroniaDaLoja`), bound to what the synchronisation needs of the state: the store's
// commit mutex and its reload. The synchronisation walks this list; a store declared as synced and left out of
// it is caught by the stores' test. Any thread.
#pragma once

#include <span>

#include "base/protegido.hpp"
#include "lib/declaracao_de_loja.hpp"

namespace vozelo::nucleo {

struct AppState;

struct LojaSincronizada {
  lib::DeclaracaoDeLoja declaracao;  // with its `sincronia`
  base::TravaOrdenada& (*trava)(AppState&);
  // The store's load from the data folder (which takes the commit mutex itself), with the lookups built from
  // its value.
  void (*recarregar)(AppState&);
};

// In the order the synchronisation exchanges them.
std::span<const LojaSincronizada> lojas_sincronizadas();

}  // namespace vozelo::nucleo
