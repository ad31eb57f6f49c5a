// The system-wide key sources that feed the hotkey's key handler: every key event of the desktop, whatever
// window is in front, reported as a Windows virtual key and whether it went down. A source never holds back
// or consumes a key. Each source runs on a thread of its own and calls the handler from it; both may call it
// at the same time and for the same physical event (the handler drops the copy). Destroying the value stops
// every source and joins its thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vozelo::plataforma {

// Called on a source's thread for every key event; must not throw.
using TratarTecla = std::function<void(std::uint32_t tecla_virtual, bool baixa)>;

class FontesDeTeclas {
 public:
  virtual ~FontesDeTeclas() = default;
};

// Starts the sources of a platform; a source that cannot be installed logs why and the others go on.
using IniciarFontes = std::function<std::unique_ptr<FontesDeTeclas>(TratarTecla tratar)>;

}  // namespace vozelo::plataforma
