// The text transformation: one call to the server function "/functions/v1/transformar" that rewrites a text
// in a named way (the kind is passed through unchanged); the page command, which needs the signed-in
// account's token, is `conta::comandos::transformar_texto`. Blocks up to 30 s; any thread but the main one.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "nuvem/pedido.hpp"

namespace vozelo::nuvem {

std::expected<std::string, std::string> pedir_transformacao(const Backend& b, std::string_view token,
                                                            std::string_view texto, std::string_view tipo);

}  // namespace vozelo::nuvem
