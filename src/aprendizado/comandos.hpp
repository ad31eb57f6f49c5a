// The page command `o_que_aprendi` and its registration in the dispatcher: the learning from a correction
// asked of the hosted text service with the kept session's token. A task command: it blocks while the
// service answers and holds no lock meanwhile. Without a backend (no account in the state) nobody is signed
// in, so it answers null like any other case without a rule.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "lib/estado.hpp"

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::aprendizado {

// The rule (text) or null; never fails.
std::expected<base::json::Valor, std::string> o_que_aprendi_do_estado(lib::AppState& estado, std::string_view antes,
                                                                      std::string_view depois);

void registrar_comandos_de_aprendizado(lib::Despachante& despachante);

}  // namespace vozelo::aprendizado
