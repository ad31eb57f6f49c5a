#include "texto/substituir_palavra.hpp"

#include <limits>
#include <vector>

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace vozelo::texto {
namespace {

// One character of a text: where its bytes are, the code point, and its full lower-case form.
struct Caractere {
  std::size_t inicio, fim;
  char32_t ponto;
  std::string minuscula;
};

std::vector<Caractere> caracteres(std::string_view texto) {
  std::vector<Caractere> saida;
  std::size_t pos = 0;
  while (pos < texto.size()) {
    const std::size_t inicio = pos;
    const char32_t ponto = base::proximo_ponto(texto, pos).value_or(U'\uFFFD');
    if (pos == inicio) ++pos;  // never stall on a byte the decoder refuses
    saida.push_back({inicio, pos, ponto, base::minusculas(texto.substr(inicio, pos - inicio))});
  }
  return saida;
}

bool casa_em(const std::vector<Caractere>& t, std::string_view texto, std::size_t p,
             const std::vector<Caractere>& termo, std::string_view termo_bytes) {
  if (p + termo.size() > t.size()) return false;
  if (p > 0 && base::e_alfanumerico(t[p - 1].ponto)) return false;
  for (std::size_t k = 0; k < termo.size(); ++k) {
    const Caractere& a = t[p + k];
    const Caractere& b = termo[k];
    const bool igual = texto.substr(a.inicio, a.fim - a.inicio) == termo_bytes.substr(b.inicio, b.fim - b.inicio);
    if (!igual && a.minuscula != b.minuscula) return false;
  }
  const std::size_t depois = p + termo.size();
  return depois >= t.size() || !base::e_alfanumerico(t[depois].ponto);
}

}  // namespace

std::optional<std::string> substituir_palavra_ate(std::string_view texto_entrada, std::string_view termo_bruto,
                                                  std::string_view troca, std::size_t limite) {
  const std::string_view termo_bytes = base::aparar(termo_bruto);
  if (termo_bytes.empty()) {
    if (texto_entrada.size() > limite) return std::nullopt;
    return std::string(texto_entrada);
  }
  const std::vector<Caractere> termo = caracteres(termo_bytes);
  const std::vector<Caractere> t = caracteres(texto_entrada);
  std::string saida;
  saida.reserve(std::min(texto_entrada.size(), limite));
  std::size_t p = 0;
  while (p < t.size()) {
    if (casa_em(t, texto_entrada, p, termo, termo_bytes)) {
      if (troca.size() > limite - std::min(limite, saida.size())) return std::nullopt;
      saida.append(troca);
      p += termo.size();
    } else {
      const auto pedaco = texto_entrada.substr(t[p].inicio, t[p].fim - t[p].inicio);
      if (pedaco.size() > limite - std::min(limite, saida.size())) return std::nullopt;
      saida.append(pedaco);
      ++p;
    }
  }
  return saida;
}

std::string substituir_palavra(std::string_view texto, std::string_view termo, std::string_view troca) {
  return *substituir_palavra_ate(texto, termo, troca, std::numeric_limits<std::size_t>::max());
}

}  // namespace vozelo::texto
