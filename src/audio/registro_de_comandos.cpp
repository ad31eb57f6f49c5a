// The audio area's page commands attached to their names (see audio/comandos.hpp).
#include "audio/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::audio {

void registrar_comandos(lib::Despachante& d) {
  using Resposta = std::expected<base::json::Valor, std::string>;
  d.registrar_comando("mic_teste", [](ServicosDeAudio& s, bool ligar) -> Resposta {
    // A missing test comes back to the page as a failure text, which also keeps the dereference
    // below from reaching a null pointer.
    if (!s.teste) return std::unexpected(lib::texto_estado_ausente("audio", "mic_teste"));
    return mic_teste(*s.teste, ligar);
  });
  d.registrar_comando("listar_microfones", [](std::shared_ptr<ServicosDeAudio>& s) -> base::json::Valor {
    // No services or no capturer gives an empty list, since this reply type has no error side.
    if (!s || !s->captador) return base::json::Valor(base::json::Lista{});
    return listar_microfones(*s->captador);
  });
}

}  // namespace vozelo::audio
