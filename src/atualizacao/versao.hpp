// Versions as the program writes its own: three whole numbers "major.minor.patch", compared number by number.
// Pure; any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vozelo::atualizacao {

struct Versao {
  std::uint32_t maior = 0;
  std::uint32_t menor = 0;
  std::uint32_t correcao = 0;
  auto operator<=>(const Versao&) const = default;
};

// Exactly three dot-separated runs of ASCII digits (at most 9 each); anything else, none.
std::optional<Versao> ler_versao(std::string_view texto);
std::string escrever_versao(const Versao& v);

}  // namespace vozelo::atualizacao
