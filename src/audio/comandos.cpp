/*
 * Answers two page requests with JSON: switching the microphone test on or off, and listing the
 * input device names.
 */
#include "audio/comandos.hpp"


namespace vozelo::audio {

std::expected<base::json::Valor, std::string> mic_teste(TesteDoMicrofone& teste, bool ligar) {
  if (!ligar) {
    teste.desligar();
    return base::json::Valor();
  }
  // A failed start passes its own error text on unchanged.
  if (auto r = teste.ligar(); !r) return std::unexpected(r.error());
  return base::json::Valor();
}

base::json::Valor listar_microfones(plataforma::Captador& captador) {
  base::json::Lista nomes;
  for (auto& n : nomes_dos_microfones(captador)) nomes.emplace_back(std::move(n));
  return base::json::Valor(std::move(nomes));
}

}  // namespace vozelo::audio
