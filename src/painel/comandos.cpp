#include "painel/comandos.hpp"

#include "lib/despacho.hpp"
#include "lib/estado.hpp"
#include "painel/painel.hpp"

namespace vozelo::painel {

void registrar_comandos_do_painel(lib::Despachante& d) {
  d.registrar_comando("admin_painel", [](lib::AppState& e, bool incluir, std::int32_t dias,
                                         std::optional<std::string> busca) -> std::expected<PainelAdmin, std::string> {
    if (!e.conta) return std::unexpected(lib::texto_estado_ausente("conta", "admin_painel"));
    return carregar_painel_admin(*e.conta, incluir, dias, busca);
  });
}

}  // namespace vozelo::painel
