// Where native events go: every open window of the program. `entregar` hands one event, its payload already
// serialised as compact JSON, to each window's page; a window that is not open misses it, and a failed
// delivery is dropped silently. Any thread (the implementation posts to the main thread and never waits).
#pragma once

#include <string_view>

namespace vozelo::plataforma {

class DestinoDeEventos {
 public:
  virtual ~DestinoDeEventos() = default;
  virtual void entregar(std::string_view evento, std::string_view dados_json) = 0;
};

}  // namespace vozelo::plataforma
