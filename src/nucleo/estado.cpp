// The process-wide values and `ditado_liberado` (see nucleo/estado.hpp).
#include "nucleo/estado.hpp"


namespace vozelo::nucleo {

using namespace lib;

ValoresDoProcesso& valores_do_processo() {
  static ValoresDoProcesso valores;
  return valores;
}

bool ditado_liberado(const AppState& estado) {
  const bool visto = estado.config.com([](const Config& c) { return c.onboarding_visto; });
  return visto || estado.liberado_fora.load();
}

}  // namespace vozelo::nucleo
