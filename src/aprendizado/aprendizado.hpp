// Learning from a correction: whether a correction of a dictation is worth asking about, the request sent to
// the hosted text service (kind "aprender"), and the rule read out of its answer. `o_que_aprendi` is the
// body of the asynchronous command of that name: it runs on a task, blocks while the service answers, holds
// no lock, stores nothing, and never rejects (every failure answers null).
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::aprendizado {

inline constexpr std::size_t kMinimoDoAntes = 25;
inline constexpr std::size_t kMaximoDaRegra = 120;

// The access token of the kept session, renewed when needed; nothing when signed out.
using TokenValido = std::function<std::optional<std::string>()>;
// Sends `texto` with kind `tipo` to the text-transformation function with that token (30 s limit) and gives
// the reply's text, or the failure's text.
using PedirTransformacao =
    std::function<std::expected<std::string, std::string>(std::string_view token, std::string_view texto,
                                                          std::string_view tipo)>;

bool vale_aprender(std::string_view antes, std::string_view depois);

// "ANTES:\n<antes>\n\nDEPOIS:\n<depois>", both trimmed.
std::string texto_do_pedido(std::string_view antes, std::string_view depois);

std::string tirar_aspas(std::string_view texto);

std::optional<std::string> extrair_regra(std::string_view resposta);

// The rule as a JSON text, or null.
base::json::Valor o_que_aprendi(std::string_view antes, std::string_view depois, const TokenValido& token_valido,
                                const PedirTransformacao& pedir_transformacao);

// `o_que_aprendi` (a task) over the state's account slot (`std::shared_ptr<conta::Conta>&`): without an
// account nobody is signed in, so it answers null like any other case without a rule
// (aprendizado/registro_de_comandos.cpp).
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::aprendizado
