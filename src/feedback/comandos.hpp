// The page command `feedback_enviar` (a task), and the reading of its `nota` argument for the dispatcher.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "conta/conta.hpp"

namespace vozelo::feedback::comandos {

using Resultado = std::expected<base::json::Valor, std::string>;

// `nota` as the page sent it: absent or null is none, a whole number from 0 to 255 is the rating; anything
// else is the reader's error text (the dispatcher words the argument error around it).
std::expected<std::optional<std::uint8_t>, std::string> ler_nota(const base::json::Valor* nota);

Resultado feedback_enviar(conta::Conta& conta, std::optional<std::uint8_t> nota, std::string_view texto,
                          std::string_view de_onde);

}  // namespace vozelo::feedback::comandos

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::feedback {

// feedback_enviar over the supplied account.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::feedback
