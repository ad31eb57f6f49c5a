// The process-wide values and `ditado_liberado` (see lib/estado.hpp).
#include "lib/estado.hpp"

#include "lib/aplicativo.hpp"
#include "lib/eventos.hpp"

namespace vozelo::lib {

ValoresDoProcesso& valores_do_processo() {
  // Built on the first call; threads arriving meanwhile wait for that one construction.
  static ValoresDoProcesso valores;
  return valores;
}

bool ditado_liberado(const AppState& estado) {
  // The settings lock is held only while this flag is copied out.
  const bool visto = estado.config.com([](const Config& c) { return c.onboarding_visto; });
  return visto || estado.liberado_fora.load();
}

void emitir(Aplicativo& app, std::string_view evento, const base::json::Valor& dados) {
  // While `eventos` is empty the event is dropped, and the caller isn't told.
  if (app.eventos) emitir(*app.eventos, evento, dados);
}

}  // namespace vozelo::lib
