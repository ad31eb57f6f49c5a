// Cue playback from memory. `tocar` starts playing a complete WAV file held in memory and returns at once;
// the bytes stay alive until the process ends (cues are built once), so playback may outlive the call.
// A missing audio device or server is silent. Any thread.
#pragma once

#include <cstdint>
#include <span>

namespace vozelo::plataforma {

class TocadorDeSom {
 public:
  virtual ~TocadorDeSom() = default;
  virtual void tocar(std::span<const std::uint8_t> wav) = 0;
};

}  // namespace vozelo::plataforma
