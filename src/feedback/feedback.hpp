// Feedback from the panel's form: a rating and/or a text, sent to the backend procedure `enviar_feedback`
// with where the form was and the program's version. Blocks up to 12 s; any thread but the main one.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "conta/conta.hpp"

namespace vozelo::feedback {

// The text trimmed (Unicode white space) and cut to 4,000 characters.
std::string texto_como_enviado(std::string_view texto);

// The request body: p_nota, p_texto, p_de_onde, p_versao in this order.
base::json::Valor corpo_do_feedback(std::optional<std::uint8_t> nota, std::string_view texto, std::string_view de_onde,
                                    std::string_view versao);

std::expected<void, std::string> feedback_enviar(conta::Conta& conta, std::optional<std::uint8_t> nota,
                                                 std::string_view texto, std::string_view de_onde,
                                                 std::string_view versao);

}  // namespace vozelo::feedback
