// The bar's page commands (see barra/comandos.hpp).
#include "barra/comandos.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace vozelo::barra {

std::optional<AreaDaBarra> barra_area(Barra& barra) {
  const auto a = barra.area();
  if (!a) return std::nullopt;
  // Negative sizes become 0 before the cast; otherwise a width of -1 would reach the page as
  // 4294967295.
  return AreaDaBarra{a->x, a->y, static_cast<std::uint32_t>(std::max(0, a->largura)),
                     static_cast<std::uint32_t>(std::max(0, a->altura))};
}

void barra_repousa(Barra& barra) { barra.repousar(); }

void barra_pintou(Barra& barra, std::uint32_t ms) {
  const auto render = static_cast<std::int32_t>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max()));
  // Each paint must reach `registrar_pintura`, even a prompt one, because that call also consumes
  // the pending request and marks the page as showing.
  if (barra.registrar_pintura(render)) barra.recriar_parada();
}

void barra_ajustar(Barra& barra, const base::Protegido<lib::Config>& config, bool ligar) {
  // The flag is copied out so that the settings lock is already released when the bar is called.
  const bool ligada = config.com([](const lib::Config& c) { return c.barra_ligada; });
  if (ligada) barra.ajustar(ligar);
}

std::expected<std::optional<std::pair<std::int32_t, std::int32_t>>, std::string> barra_fixar_posicao(
    Barra& barra, const lib::MudancaDaConfig& config) {
  // Dropped partly off the screen, the bar is kept whole on it: what is stored is where it then is.
  const auto p = barra.trazer_para_dentro();
  // Without a window nothing is stored, and the null answer still counts as success.
  if (!p) return std::nullopt;
  // The anchor and both coordinates change in one commit, so "livre" is never stored with
  // coordinates from an earlier drag.
  auto gravado = config.mudar([&](lib::Config& c) {
    c.barra_ancora = std::string(kAncoraLivre);
    c.barra_x = p->x;
    c.barra_y = p->y;
  });
  if (!gravado) return std::unexpected(std::move(gravado.error()));
  return std::pair{p->x, p->y};
}

PerfilBarra ler_perfil_barra(const base::Protegido<lib::Config>& config,
                             const base::Protegido<estilos::ListaDeEstilos>& estilos) {
  // The profile is built while both locks are held, so the mode and its label come from one
  // consistent moment. Code that nests these locks the other way round could deadlock with this.
  return config.com([&](const lib::Config& c) {
    return estilos.com([&](const estilos::ListaDeEstilos& l) { return perfil_da_barra(c, l); });
  });
}

}  // namespace vozelo::barra
