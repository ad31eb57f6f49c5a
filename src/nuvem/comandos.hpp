// The page command of the release notes. A task (it waits for the network).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "plataforma/http.hpp"

namespace vozelo::nuvem::comandos {

using Resultado = std::expected<base::json::Valor, std::string>;

// Never fails: an empty list on any failure.
Resultado novidades(plataforma::ClienteHttp& cliente, const std::string& endereco_das_novidades);

}  // namespace vozelo::nuvem::comandos
