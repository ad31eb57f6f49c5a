#include "hotkey/comandos.hpp"

namespace vozelo::hotkey {

std::expected<base::json::Valor, std::string> aplicar_atalho(ManipuladorDeTeclas& m, std::string_view combo) {
  return base::json::Valor(m.definir_atalho(combo));
}

std::expected<base::json::Valor, std::string> aplicar_atalho(std::string_view combo) {
  return aplicar_atalho(manipulador_do_processo(), combo);
}

std::expected<base::json::Valor, std::string> aplicar_atalho_modo(ManipuladorDeTeclas& m, std::string_view combo) {
  return base::json::Valor(m.definir_atalho_modo(combo));
}

std::expected<base::json::Valor, std::string> aplicar_atalho_modo(std::string_view combo) {
  return aplicar_atalho_modo(manipulador_do_processo(), combo);
}

void registrar_atalho_modo_da_config(ManipuladorDeTeclas& m, std::string_view atalho_modo) {
  (void)m.definir_atalho_modo(atalho_modo);
}

void registrar_atalho_modo_da_config(std::string_view atalho_modo) {
  registrar_atalho_modo_da_config(manipulador_do_processo(), atalho_modo);
}

void registrar_comandos_do_hotkey(lib::Despachante& despachante) {
  despachante.registrar_comando("aplicar_atalho", [](const std::string& combo) { return aplicar_atalho(combo); });
  despachante.registrar_comando("aplicar_atalho_modo",
                                [](const std::string& combo) { return aplicar_atalho_modo(combo); });
}

}  // namespace vozelo::hotkey
