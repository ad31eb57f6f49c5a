// The page commands of the text shortcuts, ler_atalhos and salvar_atalhos, and testar_texto, which runs a
// typed phrase through a dictation's clean-up (the text chain's `limpar_texto_ditado`), the corrections and
// the shortcuts; with their registration (atalhos/registro_de_comandos.cpp). Synchronous (main thread). The save is the store's commit: the file is written first, under its commit mutex and outside the
// list's lock, and the list swapped in only when the write worked.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "atalhos/atalhos.hpp"
#include "base/arquivado.hpp"
#include "base/json.hpp"
#include "dicionario/comandos.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::atalhos {

using Resposta = std::expected<base::json::Valor, std::string>;

// The `atalhos` member of the shared state: the list and the commit mutex of "atalhos.json" (see
// base/arquivado.hpp), which the synchronisation takes too.
using GuardaDeAtalhos = base::Arquivado<ListaDeAtalhos>;

// The first step of a dictation's text clean-up (the text chain's `limpar_texto_ditado`).
using LimparTexto = std::function<std::string(std::string_view)>;

Resposta ler_atalhos(const GuardaDeAtalhos& atalhos);
Resposta salvar_atalhos(const std::filesystem::path& pasta_de_dados, GuardaDeAtalhos& atalhos, ListaDeAtalhos novos);

// The clean-up, the corrections, then the shortcuts, with the prepared lookups of the dictionary and of the
// list (no lock needed); nothing is stored or counted.
Resposta testar_texto(std::string_view frase, const texto::Substituicoes& correcoes,
                      const texto::Substituicoes& atalhos, const LimparTexto& limpar);

// The three commands over the supplied stores of the shortcuts and of the dictionary, their lookups and the
// data folder; a save rebuilds the shortcuts' lookup, so the next dictation finds it ready.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::atalhos
