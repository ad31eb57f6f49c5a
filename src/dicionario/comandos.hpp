// The page commands of the dictionary: ler_dicionario, salvar_dicionario and ler_pacotes, and their
// registration (dicionario/registro_de_comandos.cpp). Synchronous (main thread). The save is the store's commit: the file is
// written first under its commit mutex, outside the record's lock, and the record swapped in only when the
// write worked; a failed save rejects with the system's text and changes nothing.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/arquivado.hpp"
#include "base/json.hpp"
#include "dicionario/dicionario.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::dicionario {

using Resposta = std::expected<base::json::Valor, std::string>;

// The `dicionario` member of the shared state: the record and the commit mutex of "dicionario.json" (see
// base/arquivado.hpp), which the synchronisation takes too.
using GuardaDoDicionario = base::Arquivado<Dicionario>;

Resposta ler_dicionario(const GuardaDoDicionario& dicionario);
Resposta salvar_dicionario(const std::filesystem::path& pasta_de_dados, GuardaDoDicionario& dicionario,
                           Dicionario novo);
Resposta ler_pacotes(const GuardaDoDicionario& dicionario);

// The three commands over the supplied store, its corrections lookup and the data folder; a save rebuilds the
// lookup, so the next dictation finds it ready.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::dicionario
