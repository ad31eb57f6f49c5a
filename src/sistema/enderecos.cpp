/*
 * Decides whether an address may be opened, by comparing it with https prefixes fixed at build
 * time. The list is built once, on first use, and leaves out malformed prefixes.
 */
#include "sistema/enderecos.hpp"

#ifndef VOZELO_ENDERECOS_PERMITIDOS
#define VOZELO_ENDERECOS_PERMITIDOS ""
#endif

namespace vozelo::sistema {

// The closing slash is required because a prefix ending at the host would also match a longer host
// that begins the same way. Ports, user names and paths fail the character test.
bool prefixo_bem_formado(std::string_view p) {
  constexpr std::string_view kEsquema = "https://";
  if (!p.starts_with(kEsquema) || !p.ends_with('/')) return false;
  const std::string_view host = p.substr(kEsquema.size(), p.size() - kEsquema.size() - 1);
  if (host.empty()) return false;
  for (const char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

const std::vector<std::string>& enderecos_permitidos() {
  static const std::vector<std::string> lista = [] {
    // The setting is one text of prefixes separated by spaces.
    std::vector<std::string> l;
    const std::string_view todos = VOZELO_ENDERECOS_PERMITIDOS;
    std::size_t i = 0;
    while (i < todos.size()) {
      // Two spaces in a row give an empty piece, which the prefix check drops.
      const std::size_t fim = std::min(todos.find(' ', i), todos.size());
      if (const auto p = todos.substr(i, fim - i); prefixo_bem_formado(p)) l.emplace_back(p);
      i = fim + 1;
    }
    return l;
  }();
  return lista;
}

bool endereco_permitido(std::string_view endereco, std::span<const std::string> permitidos) {
  // Read as unsigned, so bytes above 0x7f are not taken for negative values and refused.
  for (const unsigned char c : endereco)
    if (c <= 0x20 || c == 0x7f) return false;
  for (const std::string& p : permitidos)
    if (endereco.starts_with(p)) return true;
  return false;
}

}  // namespace vozelo::sistema
