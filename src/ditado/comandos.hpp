// The page commands of the dictation: `estado_atual`, `testar_colagem`, `ler_historico`, `limpar_historico`,
// `corrigir_ditado` (synchronous, main thread) and `recupera_pendente` (a task), and their registration.
#pragma once

#include <expected>
#include <string>

#include "ditado/estado_do_ditado.hpp"
#include "base/json.hpp"
#include "nucleo/aplicativo.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::ditado {

// From the flags alone: "gravando" (with the hands-free flag) while a recording runs, else "ocioso".
EstadoDoDitado estado_atual(const nucleo::AppState& estado);

// The settings' paste test: true when the paste keystroke went out, false when nothing in focus could take
// the text (none was sent); a failure of the paste is its text.
std::expected<bool, std::string> testar_colagem(nucleo::Aplicativo& app, nucleo::AppState& estado,
                                                const std::string& t);
base::json::Valor ler_historico(const nucleo::AppState& estado);
// Empties the history, then removes the recordings its entries named.
std::expected<void, std::string> limpar_historico(nucleo::Aplicativo& app, const nucleo::AppState& estado);
std::expected<bool, std::string> corrigir_ditado(nucleo::Aplicativo& app, const nucleo::AppState& estado,
                                                 std::size_t indice, const std::string& antes,
                                                 const std::string& depois);

void registrar_comandos_do_ditado(lib::Despachante& despachante);

}  // namespace vozelo::ditado
