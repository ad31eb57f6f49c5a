// Window, tray and second-launch handlers (see app/janelas_do_app.hpp).
#include "app/janelas_do_app.hpp"

#include <fmt/format.h>

#include "ditado/ditado.hpp"
#include "lib/diario.hpp"

namespace vozelo::app {

using namespace lib;

using plataforma::EventoDeJanela;

// Applies to whichever window sent the event. Other event types return with `cancelar_fechamento`
// untouched, so only a close request is ever held back here.
void esconder_ao_fechar(plataforma::Janela& janela, EventoDeJanela& evento) {
  if (evento.tipo != EventoDeJanela::Tipo::pedido_de_fechar) return;
  // Set whether or not the hide below works: a window that fails to hide stays open rather than
  // being destroyed.
  evento.cancelar_fechamento = true;
  (void)janela.esconder();
}

// Focus events that arrive before the state exists are dropped, so the flag keeps its initial
// value until the first change after setup.
void acompanhar_foco_principal(nucleo::Aplicativo& app, plataforma::Janela& janela, const EventoDeJanela& evento) {
  if (janela.rotulo() != "main" || evento.tipo != EventoDeJanela::Tipo::foco) return;
  nucleo::AppState* estado = app.ler_estado();
  if (!estado) return;
  estado->janela_principal_focada.store(evento.ganhou_foco);
  // A capture of a new combination listens only while the panel has the keys: elsewhere they are the user's.
  if (!evento.ganhou_foco) app.manipulador_de_teclas->suspender(false);
  escrever_no_diario(fmt::format("[janela] principal {}", evento.ganhou_foco ? "ganhou o foco" : "perdeu o foco"));
}

void tratar_evento_de_janela(nucleo::Aplicativo& app, plataforma::Janela& janela, EventoDeJanela& evento) {
  acompanhar_foco_principal(app, janela, evento);
  esconder_ao_fechar(janela, evento);
}

// Quietly does nothing without windows or without one labelled "main". The three requests run in
// this order, each whatever the one before returned: focus comes last because a hidden or
// minimised window cannot usefully take it.
void mostrar_janela_principal(nucleo::Aplicativo& app) {
  if (!app.janelas) return;
  plataforma::Janela* j = app.janelas->achar("main");
  if (!j) return;
  (void)j->mostrar();
  (void)j->desminimizar();
  (void)j->focar();
}

// The second launch's arguments and working folder are ignored: opening again means no more than
// bringing the panel forward.
void ao_abrir_de_novo(nucleo::Aplicativo& app, const std::vector<std::string>&, const std::filesystem::path&) {
  mostrar_janela_principal(app);
}

// Both dictation calls come before `sair`, while the loop and the state they work on are still up;
// after it the application is on its way out.
void sair_do_app(nucleo::Aplicativo& app, int codigo) {
  ditado::guardar_gravacao_na_saida(app);
  ditado::devolver_area_na_saida(app);
  app.aplicacao.sair(codigo);
}

// Exits with 0 whatever the signal, so a logout or Ctrl+C counts as a normal end.
void ao_pedido_de_saida(nucleo::Aplicativo& app, std::string_view nome) {
  escrever_no_diario(fmt::format("[app] o sistema pediu pra fechar ({}); saindo como pelo Sair", nome));
  sair_do_app(app, 0);
}

// The ids are the ones `construir_bandeja` gives its menu items and must change together with
// them; an unknown id is ignored.
void ao_menu_da_bandeja(nucleo::Aplicativo& app, std::string_view id) {
  if (id == "sair")
    sair_do_app(app, 0);
  else if (id == "abrir")
    mostrar_janela_principal(app);
}

void ao_clicar_na_bandeja(nucleo::Aplicativo& app, const plataforma::EventoDaBandeja& e) {
  using E = plataforma::EventoDaBandeja;
  // Acts on the button's release only. A click reported as a press (`subiu` false) and then a
  // release (`subiu` true) opens the panel once, not twice.
  if (e.tipo == E::Tipo::clique && e.botao == E::Botao::esquerdo && e.subiu) mostrar_janela_principal(app);
}

// Without a tray object this is a success, so the setup step goes on. The callbacks keep `app` by
// reference, so it must outlive the tray.
std::expected<void, std::string> construir_bandeja(nucleo::Aplicativo& app) {
  if (!app.bandeja) return {};
  plataforma::AtributosDaBandeja a;
  a.id = "bandeja";
  a.dica = "Vozelo: segure a tecla e fale";
  a.menu = {{"abrir", "Abrir o Vozelo", true}, {"sair", "Sair", true}};
  // Leaves the left click to `ao_clicar`, which opens the panel, instead of having it drop the
  // menu.
  a.menu_no_clique_esquerdo = false;
  a.ao_menu = [&app](std::string_view id) { ao_menu_da_bandeja(app, id); };
  a.ao_clicar = [&app](const plataforma::EventoDaBandeja& e) { ao_clicar_na_bandeja(app, e); };
  a.ao_mudar_hospedeiro = [&app](bool ha) {
    app.processo.bandeja_presente.store(ha);
    escrever_no_diario(ha ? "[bandeja] area de notificacao apareceu; icone na bandeja"
                          : "[bandeja] area de notificacao sumiu; sigo sem icone");
    nucleo::emitir(app, "vozelo:bandeja", base::json::Valor(ha));
  };
  // The answer has two levels: an error means the tray could not be built and is passed up, while
  // a value of false means there is no host for it now, which is only logged.
  auto criada = app.bandeja->criar(std::move(a));
  if (!criada) return std::unexpected(std::move(criada.error()));
  app.processo.bandeja_presente.store(*criada);
  if (!*criada) escrever_no_diario("[bandeja] sem area de notificacao nesta sessao; sigo sem icone");
  return {};
}

}  // namespace vozelo::app
