/*
 * Parses a version in one left-to-right pass and formats it back; leading zeros are lost, so
 * "01.2.3" returns as "1.2.3".
 */
#include "atualizacao/versao.hpp"

#include <fmt/format.h>

namespace vozelo::atualizacao {

std::optional<Versao> ler_versao(std::string_view texto) {
  std::uint32_t partes[3] = {};
  std::size_t i = 0;
  for (int p = 0; p < 3; ++p) {
    if (p > 0) {
      if (i >= texto.size() || texto[i] != '.') return std::nullopt;
      ++i;
    }
    const std::size_t inicio = i;
    std::uint32_t n = 0;
    // Nine digits reach at most 999999999, which fits 32 bits.
    while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9' && i - inicio < 9)
      n = n * 10 + static_cast<std::uint32_t>(texto[i++] - '0');
    // Refuses an empty part or a tenth digit.
    if (i == inicio || (i < texto.size() && texto[i] >= '0' && texto[i] <= '9')) return std::nullopt;
    partes[p] = n;
  }
  // Refuses leftovers, as in "1.2.3-beta".
  if (i != texto.size()) return std::nullopt;
  return Versao{partes[0], partes[1], partes[2]};
}

std::string escrever_versao(const Versao& v) { return fmt::format("{}.{}.{}", v.maior, v.menor, v.correcao); }

}  // namespace vozelo::atualizacao
