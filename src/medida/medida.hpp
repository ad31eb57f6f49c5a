// Usage events (`medir`, sent before any sign-in and without the publishable key) and the declared origin
// (`origem_declarar`, for the signed-in user). Each blocks up to its time limit (5 s, 10 s); any thread but
// the main one.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "conta/conta.hpp"
#include "nuvem/pedido.hpp"

namespace vozelo::medida {

// 36 characters: hyphens at the 9th, 14th, 19th and 24th, hexadecimal digits elsewhere.
bool instalacao_valida(std::string_view id);

// Never fails: an invalid event is dropped silently, a missing reply is logged, any reply is accepted.
void medir(const nuvem::Backend& b, std::string_view tipo, std::string_view instalacao,
           const nuvem::Registrador& diario);

std::expected<void, std::string> origem_declarar(conta::Conta& conta, std::string_view canal);

}  // namespace vozelo::medida
