// The page commands of the floating bar wired to the shared state (see app/comandos_das_areas.hpp).
#include "app/comandos_das_areas.hpp"

#include <mutex>

#include "nucleo/estado.hpp"
#include "barra/comandos.hpp"
#include "lib/despacho.hpp"

namespace vozelo::app {

void registrar_comandos_da_barra(lib::Despachante& d) {
  using namespace barra;
  d.registrar_comando("barra_area", [](nucleo::AppState& s) -> std::optional<AreaDaBarra> {
    // Without a bar the page receives an empty optional; the commands below that return nothing
    // simply do nothing.
    return s.barra ? barra::barra_area(*s.barra) : std::nullopt;
  });
  d.registrar_comando("barra_repousa", [](nucleo::AppState& s) {
    if (s.barra) barra::barra_repousa(*s.barra);
  });
  d.registrar_comando("barra_pintou", [](nucleo::AppState& s, std::uint32_t ms) {
    if (s.barra) barra::barra_pintou(*s.barra, ms);
  });
  d.registrar_comando("barra_ajustar", [](nucleo::AppState& s, bool ligar) {
    if (s.barra) barra::barra_ajustar(*s.barra, s.config, ligar);
  });
  // Three outcomes are possible: an error text, success without a position, or success with a pair
  // of integers.
  d.registrar_comando("barra_fixar_posicao",
                      [](nucleo::AppState& s) -> std::expected<std::optional<std::pair<std::int32_t, std::int32_t>>, std::string> {
                        // A missing bar counts as success with an empty optional, not as an error.
                        if (!s.barra) return std::nullopt;
                        // Held for the whole call, which receives both the settings store and the
                        // data folder, so no other holder of this lock can write settings in
                        // between.
                        std::lock_guard gravacao(s.config.trava_de_gravacao());
                        return barra::barra_fixar_posicao(*s.barra, s.config, s.pasta_de_dados);
                      });
  // Needs no check for the bar, because it reads the settings and the styles and not the bar
  // itself.
  d.registrar_comando("ler_perfil_barra", [](nucleo::AppState& s) { return barra::ler_perfil_barra(s.config, s.estilos); });
}

}  // namespace vozelo::app
