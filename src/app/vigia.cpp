// The white-screen watchdog (see app/vigia.hpp).
#include "app/vigia.hpp"

#include "lib/diario.hpp"

namespace vozelo::app {

using namespace lib;

namespace {

// Last step of the chain: it logs and schedules nothing, so a page that fails twice cannot cause a
// reload loop.
void segunda_olhada(nucleo::Aplicativo& app) {
  if (!app.processo.front_montado.load())
    escrever_no_diario("[tela] BRANCA de novo depois do reload; nao vou insistir");
}

// Main thread: the window checks and the reload.
void olhar_janela(nucleo::Aplicativo& app) {
  plataforma::Janela* j = app.janelas ? app.janelas->achar("main") : nullptr;
  if (!j) return;
  const auto visivel = j->visivel();
  // A visibility without a value counts as hidden: no reload and no second look.
  if (!visivel || !*visivel) {
    escrever_no_diario("[tela] front nao montou em 15s, mas a janela esta escondida (normal)");
    return;
  }
  escrever_no_diario("[tela] BRANCA: 15s com a janela visivel e o front nao montou; recarregando");
  (void)j->rodar_script("location.reload()");
  // The second look reads just the mounted flag, so it needs no post to the main thread.
  app.tarefas.depois(app.atrasos_do_vigia.depois_do_reload, [&app] { segunda_olhada(app); });
}

}  // namespace

// `app` is captured by reference through both delays and the post, so it must outlive them.
void vigiar_tela_branca(nucleo::Aplicativo& app) {
  app.tarefas.depois(app.atrasos_do_vigia.primeira_olhada, [&app] {
    if (app.processo.front_montado.load()) return;
    app.aplicacao.postar([&app] { olhar_janela(app); });
  });
}

}  // namespace vozelo::app
