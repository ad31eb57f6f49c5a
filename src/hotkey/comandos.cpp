/*
 * Connects the page's commands to the key handler, which does the parsing and keeps the state. A
 * refused combination comes back as a successful result holding the handler's answer, not as an
 * error text.
 */
#include "hotkey/comandos.hpp"

namespace vozelo::hotkey {

std::expected<base::json::Valor, std::string> aplicar_atalho(ManipuladorDeTeclas& m, std::string_view combo) {
  return base::json::Valor(m.definir_atalho(combo));
}

std::expected<base::json::Valor, std::string> aplicar_atalho_modo(ManipuladorDeTeclas& m, std::string_view combo) {
  return base::json::Valor(m.definir_atalho_modo(combo));
}

void suspender_atalhos(ManipuladorDeTeclas& m, bool suspender) { m.suspender(suspender); }

void registrar_atalho_modo_da_config(ManipuladorDeTeclas& m, std::string_view atalho_modo) {
  (void)m.definir_atalho_modo(atalho_modo);
}

void registrar_comandos_do_hotkey(lib::Despachante& despachante) {
  // The lambda takes a `std::string`, so the text is owned for the whole call while the function
  // below only views it.
  despachante.registrar_comando("aplicar_atalho", [](ManipuladorDeTeclas& m, const std::string& combo) {
    return aplicar_atalho(m, combo);
  });
  despachante.registrar_comando("aplicar_atalho_modo", [](ManipuladorDeTeclas& m, const std::string& combo) {
    return aplicar_atalho_modo(m, combo);
  });
  despachante.registrar_comando("suspender_atalhos", suspender_atalhos);
}

}  // namespace vozelo::hotkey
