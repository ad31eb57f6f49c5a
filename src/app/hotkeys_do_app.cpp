// The hotkeys in the running program (see app/hotkeys_do_app.hpp).
#include "app/hotkeys_do_app.hpp"

#include <system_error>
#include <utility>

namespace vozelo::app {

using namespace lib;

std::expected<void, std::string> iniciar_hotkeys_do_app(nucleo::Aplicativo& app, nucleo::AppState& estado,
                                                        std::string atalho) {
  auto hotkeys = std::make_shared<HotkeysDoApp>(app);
  hotkey::ParametrosDosHotkeys p{std::move(atalho), estado.config.com([](const Config& c) { return c.atalho_modo; }),
                                 app.plataforma.iniciar_fontes, app.plataforma.teclado,
                                 &app.processo.apresentacao_pendente};
  hotkey::DependenciasDoLaco laco{
      hotkeys->acoes, estado.sinais.travado,
      [&app](lib::Evento evento, const base::json::Valor& dados) { emitir(app, evento, dados); }, {}};
  try {
    hotkeys->em_execucao = hotkey::iniciar_hotkeys(*app.manipulador_de_teclas, std::move(p), std::move(laco));
  } catch (const std::system_error& e) {
    // Thread creation is the only thing here that throws; the setup step cannot let it cross the loop's callback.
    return std::unexpected(std::string(e.what()));
  }
  app.hotkeys = std::move(hotkeys);
  return {};
}

}  // namespace vozelo::app
