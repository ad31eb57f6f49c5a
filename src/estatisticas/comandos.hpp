// The page command ler_estatisticas: a copy of the record taken under its lock, with the derived figures.
// Synchronous (main thread); never fails.
#pragma once

#include <expected>
#include <string>

#include "estatisticas/estatisticas.hpp"

namespace vozelo::estatisticas {

using Resposta = std::expected<base::json::Valor, std::string>;

Resposta ler_estatisticas(const GuardaDeEstatisticas& estatisticas);

}  // namespace vozelo::estatisticas
