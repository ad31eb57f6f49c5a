// The bar's page commands attached to their names (see barra/comandos.hpp).
#include <memory>

#include "barra/comandos.hpp"
#include "base/arquivado.hpp"
#include "lib/despacho.hpp"
#include "lib/fornecidos.hpp"

namespace vozelo::barra {

// Commands that work on the bar receive it as a shared pointer that may be null, and each tests it
// before dereferencing. With no bar, the area query answers an empty optional and the void
// commands do nothing. The profile reader needs no bar, only the configuration and the styles
// store.
void registrar_comandos(lib::Despachante& d) {
  using Posicao = std::optional<std::pair<std::int32_t, std::int32_t>>;
  d.registrar_comando("barra_area", [](std::shared_ptr<Barra>& barra) -> std::optional<AreaDaBarra> {
    return barra ? barra_area(*barra) : std::nullopt;
  });
  d.registrar_comando("barra_repousa", [](std::shared_ptr<Barra>& barra) {
    if (barra) barra_repousa(*barra);
  });
  d.registrar_comando("barra_pintou", [](std::shared_ptr<Barra>& barra, std::uint32_t ms) {
    if (barra) barra_pintou(*barra, ms);
  });
  d.registrar_comando("barra_ajustar", [](std::shared_ptr<Barra>& barra, lib::GuardaDaConfig& config, bool ligar) {
    if (barra) barra_ajustar(*barra, config, ligar);
  });
  d.registrar_comando("barra_fixar_posicao",
                      [](std::shared_ptr<Barra>& barra, lib::MudancaDaConfig& config) -> std::expected<Posicao, std::string> {
                        // This nullopt becomes a successful result holding an empty position, not
                        // the error string. The explicit return type makes that conversion
                        // possible and lets both returns agree.
                        if (!barra) return std::nullopt;
                        return barra_fixar_posicao(*barra, config);
                      });
  d.registrar_comando("ler_perfil_barra",
                      [](lib::GuardaDaConfig& config, base::Arquivado<estilos::ListaDeEstilos>& estilos) {
                        return ler_perfil_barra(config, estilos);
                      });
}

}  // namespace vozelo::barra
