// The page commands of the cloud functions: the text transformation and the release notes. Both run as
// tasks (they wait for the network).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "conta/conta.hpp"
#include "plataforma/http.hpp"

namespace vozelo::nuvem::comandos {

using Resultado = std::expected<base::json::Valor, std::string>;

Resultado transformar_texto(conta::Conta& conta, std::string_view texto, std::string_view tipo);
// Never fails: an empty list on any failure.
Resultado novidades(plataforma::ClienteHttp& cliente, const std::string& endereco_das_novidades);

}  // namespace vozelo::nuvem::comandos
