// The providers of the dispatcher's supplied values (see app/fornecedores.hpp).
#include "app/fornecedores.hpp"

#include <memory>

#include "nucleo/aplicar_config.hpp"
#include "nucleo/emissor.hpp"
#include "app/montagem_da_barra.hpp"
#include "audio/comandos.hpp"
#include "barra/barra.hpp"
#include "conta/conta.hpp"
#include "estilos/comandos.hpp"
#include "lib/fornecidos.hpp"
#include "sistema/comandos.hpp"

namespace vozelo::app {

using nucleo::AppState;
using nucleo::Aplicativo;

namespace {

// A value of the application handle, or null without one.
template <class T, class Membro>
void do_app(lib::Despachante& d, Membro membro) {
  d.fornecer<T>("app", [membro](Aplicativo& a) { return &(a.*membro); });
}

// A member of the shared state.
template <class T, class Membro>
void do_estado(lib::Despachante& d, Membro membro) {
  d.fornecer<T>("state", [membro](AppState& e) { return &(e.*membro); });
}

// An object of the root's own, built once here; its functions read the state when they are called. Supplied
// only when `De` is (the state, or the application handle), so it is refused where what it acts on is absent.
template <class De, class T>
void da_raiz(lib::Despachante& d, std::string_view campo, T objeto) {
  d.fornecer<T>(campo, [o = std::make_shared<T>(std::move(objeto))](De&) { return o.get(); });
}

}  // namespace

void fornecer_do_app(lib::Despachante& d, LerEstado ler_estado, Aplicativo* app) {
  d.fornecer<AppState>("state", [ler = ler_estado] { return ler ? ler() : nullptr; });
  d.fornecer<Aplicativo>("app", [app] { return app; });
  d.fornecer<hotkey::ManipuladorDeTeclas>("manipulador_de_teclas",
                                          [](Aplicativo& a) { return a.manipulador_de_teclas; });
  d.fornecer<conta::Conta>("conta", [](AppState& e) { return e.conta.get(); });
  d.fornecer<audio::ServicosDeAudio>("audio", [](AppState& e) { return e.audio.get(); });

  d.fornecer<lib::EmissorDoApp>(
      "app", [emissor = app ? std::make_shared<lib::EmissorDoApp>(emissor_do_app(*app)) : nullptr] {
        return emissor.get();
      });
  d.fornecer<plataforma::Aplicacao>("app", [](Aplicativo& a) { return &a.aplicacao; });
  do_app<plataforma::Janelas*>(d, &Aplicativo::janelas);
  d.fornecer<std::shared_ptr<plataforma::AreaDeTransferencia>>(
      "app", [](Aplicativo& a) { return &a.plataforma.area_de_transferencia; });
  d.fornecer<std::shared_ptr<plataforma::AmbienteDoUsuario>>("app", [](Aplicativo& a) { return &a.plataforma.ambiente; });
  do_app<sistema::CaminhosDoDialogo>(d, &Aplicativo::caminhos_do_dialogo);

  do_estado<lib::PastaDeDados>(d, &AppState::pasta);
  do_estado<lib::GuardaDaConfig>(d, &AppState::config);
  do_estado<base::Arquivado<estilos::ListaDeEstilos>>(d, &AppState::estilos);
  do_estado<base::Arquivado<dicionario::Dicionario>>(d, &AppState::dicionario);
  do_estado<dicionario::CorrecoesProntas>(d, &AppState::correcoes_prontas);
  do_estado<base::Arquivado<atalhos::ListaDeAtalhos>>(d, &AppState::atalhos);
  do_estado<atalhos::AtalhosProntos>(d, &AppState::atalhos_prontos);
  do_estado<base::Arquivado<automatico::MapaDoUsuario>>(d, &AppState::mapa_automatico);
  do_estado<base::Protegido<std::vector<automatico::Lugar>>>(d, &AppState::lugares_visitados);
  do_estado<base::Protegido<estatisticas::Estatisticas>>(d, &AppState::estatisticas);
  do_estado<notas::NotasConhecidas>(d, &AppState::notas_conhecidas);
  do_estado<std::shared_ptr<barra::Barra>>(d, &AppState::barra);
  do_estado<std::shared_ptr<audio::ServicosDeAudio>>(d, &AppState::audio);
  do_estado<std::shared_ptr<conta::Conta>>(d, &AppState::conta);

  // What only the root can do for an area, over the state as it is at the call.
  const auto estado = [ler = std::move(ler_estado)]() -> AppState* { return ler ? ler() : nullptr; };
  da_raiz<AppState>(d, "state", estilos::AvisoDaBarra{[estado](const estilos::ListaDeEstilos& lista) {
    if (AppState* e = estado(); e && e->barra) e->barra->emitir_perfil(lista);
  }});
  // The settings commit, which brings the bar and the hotkeys in line with what it installs.
  da_raiz<Aplicativo>(d, "app", lib::MudancaDaConfig{
      [estado, app](const std::function<void(lib::Config&)>& mudar) -> std::expected<void, std::string> {
        AppState* e = estado();
        if (!e || !app) return std::unexpected(std::string("o programa ainda não terminou de abrir"));
        return nucleo::mudar_config(*app, *e, mudar);
      }});
  // With the application handle: the release acts on the program's bar window.
  da_raiz<Aplicativo>(d, "app", sistema::LiberacaoDoDitado{
      .liberar = [estado] { if (AppState* e = estado()) e->liberado_fora.store(true); },
      .mostrar_barra = [estado] { if (AppState* e = estado()) mostrar_janela_da_barra(*e); },
  });
}

void fornecer_do_app(lib::Despachante& d, nucleo::Aplicativo& app) {
  fornecer_do_app(d, [&app] { return app.ler_estado(); }, &app);
}

}  // namespace vozelo::app
