// Applying new settings (see nucleo/aplicar_config.hpp).
#include "nucleo/aplicar_config.hpp"

#include "automatico/mapa.hpp"
#include "hotkey/comandos.hpp"
#include "nucleo/emissor.hpp"
#include "barra/barra.hpp"

namespace vozelo::nucleo {

using namespace lib;

std::expected<void, std::string> aplicar_config(Aplicativo& app, AppState& estado, Config nova) {
  const bool pendente = !nova.onboarding_visto;
  const std::string atalho_modo = nova.atalho_modo;
  auto aplicado = estado.config.confirmar(
      [&](Config& c) {
        automatico::anotar_excecao_manual(c, nova, estado.ultimo_app, estado.excecao_manual, emissor_do_app(app));
        c = std::move(nova);
        return true;
      },
      [&](const Config& c) { return gravar_config(estado.pasta_de_dados, c); },
      [&] {
        if (estado.barra) estado.barra->agendar_criar(estado.config.copia());
        hotkey::registrar_atalho_modo_da_config(*app.manipulador_de_teclas, atalho_modo);
        app.processo.apresentacao_pendente.store(pendente);
      });
  if (!aplicado) return std::unexpected(std::move(aplicado.error()));
  return {};
}

}  // namespace vozelo::nucleo
