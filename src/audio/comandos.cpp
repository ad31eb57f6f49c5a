#include "audio/comandos.hpp"

#include "lib/despacho.hpp"
#include "lib/estado.hpp"

namespace vozelo::audio {

std::expected<base::json::Valor, std::string> mic_teste(TesteDoMicrofone& teste, bool ligar) {
  if (!ligar) {
    teste.desligar();
    return base::json::Valor();
  }
  if (auto r = teste.ligar(); !r) return std::unexpected(r.error());
  return base::json::Valor();
}

base::json::Valor listar_microfones(plataforma::Captador& captador) {
  base::json::Lista nomes;
  for (auto& n : nomes_dos_microfones(captador)) nomes.emplace_back(std::move(n));
  return base::json::Valor(std::move(nomes));
}

void registrar_comandos_de_audio(lib::Despachante& d) {
  using Resposta = std::expected<base::json::Valor, std::string>;
  d.registrar_comando("mic_teste", [](lib::AppState& estado, bool ligar) -> Resposta {
    ServicosDeAudio* s = estado.audio.get();
    if (!s || !s->teste) return std::unexpected(lib::texto_estado_ausente("audio", "mic_teste"));
    return mic_teste(*s->teste, ligar);
  });
  d.registrar_comando("listar_microfones", [](lib::AppState& estado) -> base::json::Valor {
    ServicosDeAudio* s = estado.audio.get();
    if (!s || !s->captador) return base::json::Valor(base::json::Lista{});
    return listar_microfones(*s->captador);
  });
}

}  // namespace vozelo::audio
