// Audio capture in shared mode: the input devices with their names, the default input device and its
// default configuration, and an input stream that delivers blocks of interleaved samples to a data
// callback on the capture thread of the implementation.
//
// Contract:
// - `Captador` members may be called from any thread and block until the audio server answers; their
//   failures are the audio system's own texts. Destroying the `Captador` requires every stream it opened to
//   be destroyed first.
// - The data callback runs on the implementation's capture thread, one block at a time, never two at once;
//   it must not block for long, must not throw, and must not call back into the facility. The error
//   callback runs on the same thread and reports a problem of a running stream (the stream goes on if it
//   can).
// - `FluxoDeEntrada::iniciar` starts delivery. Destroying the stream stops it: samples the audio server
//   still holds for the stream are delivered first, and once the destructor returns no callback runs.
// - Devices are snapshots: a `Dispositivo` stays valid after the device goes away; opening it then fails.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vozelo::plataforma {

enum class FormatoDeAmostra { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

struct ConfiguracaoDeEntrada {
  std::uint16_t canais = 0;
  std::uint32_t taxa = 0;
  FormatoDeAmostra formato = FormatoDeAmostra::F32;
};

// One block of interleaved samples in one of the formats a stream can deliver.
using BlocoDeAmostras =
    std::variant<std::span<const std::int16_t>, std::span<const std::uint16_t>, std::span<const float>>;

class Dispositivo {
 public:
  virtual ~Dispositivo() = default;
  // The name a user reads (the device's description); nothing when it cannot be read.
  virtual std::optional<std::string> nome() const = 0;
  virtual std::expected<ConfiguracaoDeEntrada, std::string> configuracao_padrao() const = 0;
};

// What happened to the device under a running stream: the system moved the stream to another device, the
// device was suspended, or it went away and the stream ended.
enum class MudancaDoMicrofone { trocado, suspenso, perdido };
using AoMudarMicrofone = std::function<void(MudancaDoMicrofone)>;

class FluxoDeEntrada {
 public:
  virtual ~FluxoDeEntrada() = default;
  virtual std::expected<void, std::string> iniciar() = 0;
  // Set before `iniciar`: called on the capture thread, as the data callback, each time the device under the
  // started stream changes. A facility that cannot tell never calls it.
  virtual void ao_mudar_microfone(AoMudarMicrofone ao_mudar) { (void)ao_mudar; }
};

using AoReceberAmostras = std::function<void(const BlocoDeAmostras&)>;
using AoFalharFluxo = std::function<void(std::string_view erro)>;

class Captador {
 public:
  virtual ~Captador() = default;
  // The input devices in the system's order (monitors of outputs are not inputs).
  virtual std::expected<std::vector<std::unique_ptr<Dispositivo>>, std::string> dispositivos() = 0;
  // The system's default input device; nothing when there is none.
  virtual std::unique_ptr<Dispositivo> dispositivo_padrao() = 0;
  // A stopped stream from the device with that configuration; `formato` is one of I16, U16, F32.
  virtual std::expected<std::unique_ptr<FluxoDeEntrada>, std::string> abrir_fluxo(
      const Dispositivo& dispositivo, const ConfiguracaoDeEntrada& configuracao, AoReceberAmostras ao_receber,
      AoFalharFluxo ao_falhar) = 0;
};

}  // namespace vozelo::plataforma
