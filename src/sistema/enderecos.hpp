// The web addresses a page may open in the user's browser: those that begin, byte for byte and with case
// significant, with one prefix of the allow-list, each the secure scheme, a host and the slash that ends
// the host (so "https://site.example/" never lets "https://site.example.evil/" through). The list is a
// build setting (`VOZELO_ENDERECOS_PERMITIDOS`). Pure; any thread.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vozelo::sistema {

inline constexpr std::string_view kForaDaLista = "endereço fora da lista";

// The prefixes baked into this build, in their order; an entry that is not of the form above is left out.
const std::vector<std::string>& enderecos_permitidos();

// True when an entry has the form "https://HOST/" with a host of letters, digits, "-" and ".".
bool prefixo_bem_formado(std::string_view prefixo);

// True when `endereco` begins with one of `permitidos` and holds no white space or control character (the
// address goes to another program whole, as one argument).
bool endereco_permitido(std::string_view endereco, std::span<const std::string> permitidos);

}  // namespace vozelo::sistema
