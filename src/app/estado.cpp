// The process-wide values and `ditado_liberado` (see app/estado.hpp).
#include "app/estado.hpp"


namespace vozelo::app {

using namespace lib;

ValoresDoProcesso& valores_do_processo() {
  static ValoresDoProcesso valores;
  return valores;
}

bool ditado_liberado(const AppState& estado) {
  const bool visto = estado.config.com([](const Config& c) { return c.onboarding_visto; });
  return visto || estado.liberado_fora.load();
}

}  // namespace vozelo::app
