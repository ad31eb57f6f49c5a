// The page commands of `audio` wired to the shared state (see app/comandos_das_areas.hpp).
#include "app/comandos_das_areas.hpp"

#include "nucleo/estado.hpp"
#include "audio/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

void registrar_comandos_de_audio(lib::Despachante& d) {
  using namespace audio;
  using Resposta = std::expected<base::json::Valor, std::string>;
  d.registrar_comando("mic_teste", [](ServicosDeAudio& s, bool ligar) -> Resposta {
    // The audio services can exist without a microphone test; the page then gets the dispatcher's
    // own text for a missing state.
    if (!s.teste) return std::unexpected(lib::texto_estado_ausente("audio", "mic_teste"));
    return mic_teste(*s.teste, ligar);
  });
  // Takes AppState rather than ServicosDeAudio, so that missing audio reaches the check below and
  // yields an empty list instead of a refusal by the dispatcher.
  d.registrar_comando("listar_microfones", [](nucleo::AppState& estado) -> base::json::Valor {
    ServicosDeAudio* s = estado.audio.get();
    if (!s || !s->captador) return base::json::Valor(base::json::Lista{});
    return listar_microfones(*s->captador);
  });
}

}  // namespace vozelo::app
