// Base64 with the standard alphabet ("+", "/") and canonical padding: the decoder refuses missing or extra
// padding, stray bits in the last character, and any character outside the alphabet (white space and line
// breaks included). Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vozelo::perfil {

std::string codificar_base64(std::string_view bytes);
std::optional<std::string> decodificar_base64(std::string_view texto);
// The decoded length of a text `decodificar_base64` would accept (for a size check before decoding).
std::size_t tamanho_decodificado(std::string_view texto);

}  // namespace vozelo::perfil
