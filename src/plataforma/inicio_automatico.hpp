// Starting the program with the user's session: turned on, off, and asked. On Linux an XDG autostart entry
// ("vozelo.desktop" in the autostart folder of the user's configuration), written whole and atomically. Any
// thread; every call blocks on the disk. Failures carry a Portuguese text for the user that says what could not
// be done and why; the system's own wording goes to the log only.
#pragma once

#include <expected>
#include <string>

namespace vozelo::plataforma {

class InicioAutomatico {
 public:
  virtual ~InicioAutomatico() = default;
  // Makes the program start with the session, replacing an entry that was there.
  virtual std::expected<void, std::string> ligar() = 0;
  // Removes the entry; having none is success.
  virtual std::expected<void, std::string> desligar() = 0;
  // True when an entry is there and not marked hidden or disabled.
  virtual std::expected<bool, std::string> ligado() = 0;
};

}  // namespace vozelo::plataforma
