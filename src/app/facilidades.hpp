// The shell's own facilities for the pages, apart from the page commands: they answer bridge messages whose
// names the command table never holds, "plugin:FACILIDADE|OPERACAO", sent and answered exactly like a
// command (plataforma/ponte_das_paginas.hpp). The bridge hands a reserved name to the facilities, every
// other name to the dispatcher.
//
// A facility is asked in the order it was registered; the first that knows the name answers it (so an
// entry registered earlier may take over a name of a later one). A reserved name no facility knows gets the
// dispatcher's "Command {} not found"; a reserved message from a window without the facilities' permission
// is refused. Main thread (the bridge's); the responder may be called later, from any thread, exactly once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/janelas.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::app {

struct Aplicativo;

inline constexpr std::string_view kPrefixoDoShell = "plugin:";

// Answers `nome` and returns true, or returns false with `responder` untouched when the name is not its own.
// A facility that answers later takes the responder (moves it out).
using TratarFacilidade = std::function<bool(std::string_view nome, std::string_view argumentos_json,
                                            std::string_view rotulo, plataforma::Janelas::Responder& responder)>;

class FacilidadesDoApp {
 public:
  // Only pages of these windows may use the facilities.
  explicit FacilidadesDoApp(std::vector<std::string> janelas_permitidas = {});

  void registrar(std::string nome, TratarFacilidade tratar);
  // The names in registration order.
  std::vector<std::string> nomes() const;

  // True for a reserved name, which is then answered (by a facility, or refused); false for any other.
  bool tratar(std::string_view nome, std::string_view argumentos_json, std::string_view rotulo,
              plataforma::Janelas::Responder& responder) const;

 private:
  struct Entrada {
    std::string nome;
    TratarFacilidade tratar;
  };
  std::vector<std::string> permitidas_;
  std::vector<Entrada> entradas_;
};

// Registers, in this order, the framework's own page interface (the application's version and the calling
// window's own operations), the settings store, the updater (`atualizador`; empty: this program has none and
// its check finds nothing), process control, the native save dialog and start with the session.
void registrar_facilidades(FacilidadesDoApp& facilidades, Aplicativo& app, TratarFacilidade atualizador = {});

// Feeds the windows' page calls: reserved names to the facilities, every other call to the dispatcher.
void ligar_ponte(plataforma::Janelas& janelas, lib::Despachante& despachante, const FacilidadesDoApp& facilidades);

}  // namespace vozelo::app
