// The page commands of the dictionary: ler_dicionario, salvar_dicionario and ler_pacotes, registered by
// app/comandos_do_dicionario.cpp. Synchronous (main thread). The save writes the file first under the file's
// commit mutex, outside the record's lock, and swaps the record in only when the write worked; a failed save
// rejects with the system's text and changes nothing.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/json.hpp"
#include <mutex>

#include "dicionario/dicionario.hpp"
#include "base/protegido.hpp"

namespace vozelo::dicionario {

using Resposta = std::expected<base::json::Valor, std::string>;

// The `dicionario` member of the shared state.
using GuardaDoDicionario = base::Protegido<Dicionario>;

// The commit mutex of "dicionario.json" (see sincronia/loja.hpp); the synchronisation takes it too.
std::mutex& trava_do_arquivo_do_dicionario();

Resposta ler_dicionario(const GuardaDoDicionario& dicionario);
Resposta salvar_dicionario(const std::filesystem::path& pasta_de_dados, GuardaDoDicionario& dicionario,
                           Dicionario novo);
Resposta ler_pacotes(const GuardaDoDicionario& dicionario);

}  // namespace vozelo::dicionario
