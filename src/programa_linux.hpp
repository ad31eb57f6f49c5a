// The Linux program's assembly: builds every platform facility on GTK, WebKitGTK, X11, PulseAudio, libcurl
// and libsecret, hands the process to the application shell and ends the process with the loop's exit code.
// The task runtime is never destroyed: tasks may still be running when the loop ends, and the process ends
// right after it. Call once, from `main`, on the main thread; it does not return.
#pragma once

#include <functional>
#include <memory>

#include "plataforma/janelas.hpp"
#include "plataforma/linux/janelas_gtk.hpp"

namespace vozelo {

// What a test build of the program changes in the assembly; the program itself leaves both empty.
struct AjustesDoPrograma {
  plataforma::FonteDePaginas paginas;  // empty: the pages packed into the program
  // Wraps the windows before the shell gets them (the wrapper forwards to the windows it was given and lives
  // as long as the process).
  std::function<std::unique_ptr<plataforma::Janelas>(plataforma::Janelas&)> envolver_janelas;
};

[[noreturn]] void rodar_programa_linux(int argc, char** argv, AjustesDoPrograma ajustes = {});

}  // namespace vozelo
