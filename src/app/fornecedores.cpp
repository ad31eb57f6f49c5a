// The providers of the dispatcher's supplied values (see app/fornecedores.hpp).
#include "app/fornecedores.hpp"

#include "audio/comandos.hpp"
#include "conta/conta.hpp"

namespace vozelo::app {

void fornecer_do_app(lib::Despachante& d, LerEstado ler_estado, nucleo::Aplicativo* app) {
  d.fornecer<nucleo::AppState>("state", [ler = std::move(ler_estado)] { return ler ? ler() : nullptr; });
  d.fornecer<nucleo::Aplicativo>("app", [app] { return app; });
  d.fornecer<hotkey::ManipuladorDeTeclas>("manipulador_de_teclas",
                                          [](nucleo::Aplicativo& a) { return a.manipulador_de_teclas; });
  d.fornecer<conta::Conta>("conta", [](nucleo::AppState& e) { return e.conta.get(); });
  d.fornecer<audio::ServicosDeAudio>("audio", [](nucleo::AppState& e) { return e.audio.get(); });
}

void fornecer_do_app(lib::Despachante& d, nucleo::Aplicativo& app) {
  fornecer_do_app(d, [&app] { return app.ler_estado(); }, &app);
}

}  // namespace vozelo::app
