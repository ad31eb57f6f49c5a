// How the program lives in the background: a close request only hides the window, the focus of window
// "main" is tracked, the tray brings the panel back or quits, and a second launch brings the running
// instance's panel forward; the system's request to end (logout, Ctrl+C, hang-up) quits as the tray does.
// All of it runs on the main thread; window requests that fail are dropped.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/aplicativo.hpp"

namespace vozelo::app {

void esconder_ao_fechar(plataforma::Janela& janela, plataforma::EventoDeJanela& evento);
void acompanhar_foco_principal(nucleo::Aplicativo& app, plataforma::Janela& janela,
                               const plataforma::EventoDeJanela& evento);
// The one window-event handler: the focus tracking first, then the close handling.
void tratar_evento_de_janela(nucleo::Aplicativo& app, plataforma::Janela& janela, plataforma::EventoDeJanela& evento);

void mostrar_janela_principal(nucleo::Aplicativo& app);
void ao_abrir_de_novo(nucleo::Aplicativo& app, const std::vector<std::string>& argumentos,
                      const std::filesystem::path& pasta_de_trabalho);
void ao_menu_da_bandeja(nucleo::Aplicativo& app, std::string_view id);
void ao_clicar_na_bandeja(nucleo::Aplicativo& app, const plataforma::EventoDaBandeja& evento);

// The program's end on request: a recording in progress is kept as a pending item, then the loop ends with
// `codigo` (the completions still waiting keep theirs, see `rodar_app`).
void sair_do_app(nucleo::Aplicativo& app, int codigo);
// The system asks the process to end (`nome`: "SIGTERM", ...): logged, then `sair_do_app` with 0.
void ao_pedido_de_saida(nucleo::Aplicativo& app, std::string_view nome);

// Builds the tray icon "bandeja" with the items "abrir" and "sair". No tray host is logged and not an error;
// whether one is there is kept in `bandeja_presente` and each later change is logged and sent to the pages
// ("vozelo:bandeja").
std::expected<void, std::string> construir_bandeja(nucleo::Aplicativo& app);

}  // namespace vozelo::app
