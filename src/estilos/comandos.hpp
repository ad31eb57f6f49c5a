// The page commands of the writing styles: ler_estilos, listar_modos, novo_id_de_estilo, salvar_estilos,
// restaurar_estilos and aprender_regra, and their registration (estilos/registro_de_comandos.cpp). All are synchronous
// commands (main thread). A save is the store's commit: it writes the file first, holding the file's commit
// mutex but not the list's lock, and changes memory only when the write worked; a failed save rejects with
// the system's text and changes nothing.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/arquivado.hpp"
#include "base/json.hpp"
#include "estilos/estilo.hpp"
#include "lib/loja.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::estilos {

using Resposta = std::expected<base::json::Valor, std::string>;

// The `estilos` member of the shared state: the list and the commit mutex of "estilos.json" (see
// base/arquivado.hpp), which the synchronisation takes too.
using GuardaDeEstilos = base::Arquivado<ListaDeEstilos>;

// The instruction of the dictation's mode: of the first style with that id, taken under the `estilos` lock;
// empty when no style has it.
std::string instrucao_do_modo(const GuardaDeEstilos& estilos, std::string_view modo);

// Rebuilds the bar profile from the settings (under their lock) and the given styles, and pushes it
// ("vozelo:barra"). Called with no style lock held.
using AtualizarBarra = std::function<void(const ListaDeEstilos&)>;

// The bar's update as the handlers take it, supplied by the composition root, which holds the bar; it does
// nothing in a program without one.
struct AvisoDaBarra {
  const AtualizarBarra atualizar;
};

Resposta ler_estilos(const GuardaDeEstilos& estilos);
Resposta listar_modos(const GuardaDeEstilos& estilos);
Resposta novo_id_de_estilo(const GuardaDeEstilos& estilos, std::string_view nome);
Resposta salvar_estilos(const std::filesystem::path& pasta_de_dados, GuardaDeEstilos& estilos, ListaDeEstilos novos,
                        const AtualizarBarra& atualizar_barra);
Resposta restaurar_estilos(const std::filesystem::path& pasta_de_dados, GuardaDeEstilos& estilos,
                           const AtualizarBarra& atualizar_barra);
// Emits "vozelo:estilos" with the whole list after a stored rule.
Resposta aprender_regra(const std::filesystem::path& pasta_de_dados, GuardaDeEstilos& estilos, std::string_view modo,
                        std::string_view regra, const lib::Emissor& emitir);

// The styles' commands over the supplied list, data folder, bar update and event sender (`lib/fornecidos.hpp`).
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::estilos
