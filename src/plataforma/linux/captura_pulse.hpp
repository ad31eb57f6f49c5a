// The capture facility on PulseAudio: libpulse's asynchronous API on its own threaded main loop (the
// capture thread of the contract in plataforma/captura.hpp). Devices are the server's sources, monitors of
// outputs left out, named by their descriptions; every stream asks the server for 32-bit float samples at
// the source's own rate and channel count, so any microphone works whatever its native format, and for
// fragments of about 20 ms, so the level moves smoothly. A stream being destroyed first reads what the
// server still holds for it (the latency the server reports at that moment), so the last word is not cut.
// A stream the server moves to another source, suspends or loses says so (`ao_mudar_microfone`).
//
// Thread contract: members may be called from any thread; each takes the main loop's lock for its own
// exchange with the server and waits for the answer. The connection to the server is made on first use and
// again after it was lost.
#pragma once

#include <memory>

#include "plataforma/captura.hpp"

namespace vozelo::plataforma::linux {

class CaptadorPulse final : public Captador {
 public:
  CaptadorPulse();
  ~CaptadorPulse() override;
  CaptadorPulse(const CaptadorPulse&) = delete;
  CaptadorPulse& operator=(const CaptadorPulse&) = delete;

  std::expected<std::vector<std::unique_ptr<Dispositivo>>, std::string> dispositivos() override;
  std::unique_ptr<Dispositivo> dispositivo_padrao() override;
  std::expected<std::unique_ptr<FluxoDeEntrada>, std::string> abrir_fluxo(const Dispositivo& dispositivo,
                                                                         const ConfiguracaoDeEntrada& configuracao,
                                                                         AoReceberAmostras ao_receber,
                                                                         AoFalharFluxo ao_falhar) override;

  struct Nucleo;

 private:
  std::shared_ptr<Nucleo> nucleo_;
};

}  // namespace vozelo::plataforma::linux
