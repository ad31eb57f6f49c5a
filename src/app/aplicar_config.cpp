// Applying new settings (see app/aplicar_config.hpp).
#include "app/aplicar_config.hpp"

#include "automatico/mapa.hpp"
#include "hotkey/comandos.hpp"
#include "app/emissor.hpp"
#include "barra/barra.hpp"

namespace vozelo::app {

using namespace lib;

std::expected<void, std::string> aplicar_config(Aplicativo& app, AppState& estado, Config nova) {
  // Held until the function returns, so comparing, writing and swapping the settings happen as one
  // step for everyone who takes this lock.
  std::lock_guard commit(trava_de_config());
  // Compares the settings still in force with the new ones, so it has to run before the swap
  // below.
  automatico::anotar_excecao_manual(estado.config.copia(), nova, estado.ultimo_app, estado.excecao_manual,
                                    app::emissor_do_app(app));
  // A failed write leaves here with its error, before the settings in memory, the bar, the mode
  // hotkey and the pending flag change.
  if (auto gravado = gravar_config(estado.pasta_de_dados, nova); !gravado) return gravado;
  // These copies are taken now because nova is moved into the store below and must not be read
  // afterwards.
  const bool pendente = !nova.onboarding_visto;
  const std::string atalho_modo = nova.atalho_modo;
  std::optional<Config> para_a_barra;
  if (estado.barra) para_a_barra = nova;
  estado.config.trocar(std::move(nova));
  if (para_a_barra) estado.barra->agendar_criar(std::move(*para_a_barra));
  if (app.manipulador_de_teclas)
    hotkey::registrar_atalho_modo_da_config(*app.manipulador_de_teclas, atalho_modo);
  else
    hotkey::registrar_atalho_modo_da_config(atalho_modo);
  app.processo.apresentacao_pendente.store(pendente);
  return {};
}

}  // namespace vozelo::app
