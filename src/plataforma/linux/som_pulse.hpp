// The cue player on PulseAudio (also served by PipeWire's Pulse server). Each `tocar` parses the WAV bytes,
// copies the samples and hands them to a playback stream of its own on the player's threaded main loop
// ("vozelo-som"); it returns at once, and cues that overlap are mixed by the server. The connection to the
// server is made on first use, without spawning a server; when it fails, or breaks later, cues are dropped
// silently and the next cue tries again. A WAV that is not 8- or 16-bit PCM plays nothing.
//
// Thread contract: `tocar` and `esperar_servidor` from any thread; they take the main loop's lock only for
// the moment it takes to queue work, never while the server is slow. Destroying the player stops every cue.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "plataforma/som.hpp"

namespace vozelo::plataforma {

class TocadorPulse final : public TocadorDeSom {
 public:
  TocadorPulse();
  ~TocadorPulse() override;
  TocadorPulse(const TocadorPulse&) = delete;
  TocadorPulse& operator=(const TocadorPulse&) = delete;

  void tocar(std::span<const std::uint8_t> wav) override;

  // Starts a connection when there is none and blocks until that attempt settles: true when connected to a
  // server. For diagnostics and tests; the player never needs it.
  bool esperar_servidor();

  struct Estado;

 private:
  std::unique_ptr<Estado> estado_;
};

}  // namespace vozelo::plataforma
