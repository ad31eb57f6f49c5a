// The page commands of the audio area, `mic_teste` and `listar_microfones`, as plain functions of what they
// need, and their registration (audio/registro_de_comandos.cpp). Both are synchronous: main thread (`mic_teste` blocks
// it while the audio thread opens the device).
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/teste_microfone.hpp"
#include "base/json.hpp"
#include "plataforma/captura.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::audio {

// `mic_teste` (`ligar`): null, or the audio error's text.
std::expected<base::json::Valor, std::string> mic_teste(TesteDoMicrofone& teste, bool ligar);

// `listar_microfones`: the device names as a JSON array of texts; never fails.
base::json::Valor listar_microfones(plataforma::Captador& captador);

// The audio services `AppState` holds (member `audio`): the capture facility, the audio thread's channel
// (which the dictation uses too) and the microphone test.
struct ServicosDeAudio {
  std::shared_ptr<plataforma::Captador> captador;
  std::optional<CanalAudio> canal;
  std::unique_ptr<TesteDoMicrofone> teste;
};

// Registers both commands. `mic_teste` takes the supplied `ServicosDeAudio&` (refused with the dispatcher's
// "state not managed" text where there are none, or no test); `listar_microfones` takes the state's slot
// (`std::shared_ptr<ServicosDeAudio>&`) and answers the empty list without audio.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::audio
