/*
 * Binds the page command `admin_painel` to `carregar_painel_admin`, passing the page's three
 * arguments through and returning the dashboard or its message unchanged.
 */
#include "painel/comandos.hpp"

#include "conta/conta.hpp"
#include "lib/despacho.hpp"
#include "painel/painel.hpp"

namespace vozelo::painel {

void registrar_comandos_do_painel(lib::Despachante& d) {
  d.registrar_comando("admin_painel", [](conta::Conta& conta, bool incluir, std::int32_t dias,
                                         std::optional<std::string> busca) -> std::expected<PainelAdmin, std::string> {
    return carregar_painel_admin(conta, incluir, dias, busca);
  });
}

}  // namespace vozelo::painel
