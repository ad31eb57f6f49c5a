// The page commands of the dictionary: ler_dicionario, salvar_dicionario and ler_pacotes. Synchronous
// (main thread). The save writes the file first under the store's commit mutex, outside its lock, and swaps
// the record in only when the write worked; a failed save rejects with the system's text and changes nothing.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/json.hpp"
#include "dicionario/dicionario.hpp"

namespace vozelo::dicionario {

using Resposta = std::expected<base::json::Valor, std::string>;

Resposta ler_dicionario(const GuardaDoDicionario& dicionario);
Resposta salvar_dicionario(const std::filesystem::path& pasta_de_dados, GuardaDoDicionario& dicionario,
                           Dicionario novo);
Resposta ler_pacotes(const GuardaDoDicionario& dicionario);

}  // namespace vozelo::dicionario
