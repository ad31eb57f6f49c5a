// The page commands `medir` and `origem_declarar` (tasks).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "conta/conta.hpp"

namespace vozelo::medida::comandos {

using Resultado = std::expected<base::json::Valor, std::string>;

Resultado medir(conta::Conta& conta, std::string_view tipo, std::string_view instalacao);  // always null
Resultado origem_declarar(conta::Conta& conta, std::string_view canal);

}  // namespace vozelo::medida::comandos

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::medida {

// origem_declarar and medir over the supplied account.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::medida
