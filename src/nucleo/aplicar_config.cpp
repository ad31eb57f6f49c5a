// The settings commit (see nucleo/aplicar_config.hpp).
#include "nucleo/aplicar_config.hpp"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "automatico/mapa.hpp"
#include "barra/barra.hpp"
#include "estilos/estilo.hpp"
#include "hotkey/comandos.hpp"
#include "lib/diario.hpp"
#include "nucleo/emissor.hpp"

namespace vozelo::nucleo {

using namespace lib;

namespace {

// `nova_de(const Config& em_vigor)` gives the new record, under the commit mutex.
template <class NovaDe>
std::expected<void, std::string> confirmar_config(Aplicativo& app, AppState& estado, NovaDe&& nova_de) {
  // Copied out of the new record before it is moved into place, because the last step is given no
  // record.
  bool pendente = false;
  std::string atalho_modo;
  auto aplicado = estado.config.confirmar(
      [&](Config& c) {
        Config nova = std::forward<NovaDe>(nova_de)(std::as_const(c));
        pendente = !nova.onboarding_visto;
        atalho_modo = nova.atalho_modo;
        // Compares the two records, so it runs while `c` still holds the one in force; after the
        // move below the old mode would be gone.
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

}  // namespace

std::expected<void, std::string> aplicar_config(Aplicativo& app, AppState& estado, Config nova) {
  // The record in force is ignored and replaced whole by the caller's. `nova` is moved out, so
  // this lambda is good for one call.
  return confirmar_config(app, estado, [&](const Config&) { return std::move(nova); });
}

std::expected<void, std::string> mudar_config(Aplicativo& app, AppState& estado,
                                              const std::function<void(Config&)>& mudar) {
  return confirmar_config(app, estado, [&](const Config& em_vigor) {
    // `mudar` edits a copy, so the record in force stays untouched until the new one is complete.
    Config nova = em_vigor;
    mudar(nova);
    return nova;
  });
}

void trocar_modo_por_atalho(Aplicativo& app) {
  AppState* e = app.ler_estado();
  if (!e) return;
  // The ids are copied out so the styles' lock is released before the settings are read and
  // committed.
  const std::vector<std::string> ciclo = e->estilos.com([](const std::vector<estilos::Estilo>& lista) {
    std::vector<std::string> ids;
    for (const auto& est : lista)
      if (est.id != "cru") ids.push_back(est.id);
    return ids;
  });
  if (ciclo.size() < 2) return;
  Config nova = e->config.copia();
  const auto it = std::ranges::find(ciclo, nova.modo);
  // With styles a, b, c: mode b gives c, and c wraps to a. The raw mode or a removed style is not
  // found and also gives a; that test comes first because the end iterator cannot be advanced.
  const std::string proxima = it == ciclo.end() || std::next(it) == ciclo.end() ? ciclo.front() : *std::next(it);
  nova.modo = proxima;
  if (auto aplicado = aplicar_config(app, *e, std::move(nova)); !aplicado) {
    escrever_no_diario(fmt::format("[modo] atalho nao conseguiu trocar: {}", aplicado.error()));
    return;
  }
  // Looked up under a fresh lock; a style removed since the cycle was taken is shown by its id.
  const std::string rotulo = e->estilos.com([&](const std::vector<estilos::Estilo>& lista) {
    for (const auto& est : lista)
      if (est.id == proxima) return est.nome;
    return proxima;
  });
  escrever_no_diario(fmt::format("[modo] atalho passou pro modo {}", rotulo));
  emitir(app, "vozelo:modo-trocado", base::json::Valor(rotulo));
}

}  // namespace vozelo::nucleo
