#include "painel/registros.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace vozelo::painel {
namespace {

bool digito(char c) { return c >= '0' && c <= '9'; }

bool igual_sem_caixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const char x = (a[k] >= 'A' && a[k] <= 'Z') ? static_cast<char>(a[k] - 'A' + 'a') : a[k];
    if (x != b[k]) return false;
  }
  return true;
}

// The number a text holds, or nothing when the text is anything but one plain decimal number. Read with
// from_chars, so the user's locale never changes what a point means.
std::optional<double> numero_em_texto(std::string_view s) {
  bool negativo = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negativo = s.front() == '-';
    s.remove_prefix(1);
  }
  if (igual_sem_caixa(s, "inf") || igual_sem_caixa(s, "infinity"))
    return negativo ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (igual_sem_caixa(s, "nan")) return std::numeric_limits<double>::quiet_NaN();

  std::size_t p = 0;
  std::size_t inteiros = 0, fracao = 0;
  while (p < s.size() && digito(s[p])) ++p, ++inteiros;
  if (p < s.size() && s[p] == '.') {
    ++p;
    while (p < s.size() && digito(s[p])) ++p, ++fracao;
  }
  if (inteiros + fracao == 0) return std::nullopt;
  const std::size_t fim_da_mantissa = p;
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    ++p;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    const std::size_t antes = p;
    while (p < s.size() && digito(s[p])) ++p;
    if (p == antes) return std::nullopt;
  }
  if (p != s.size()) return std::nullopt;

  double x = 0.0;
  const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), x, std::chars_format::general);
  if (erro == std::errc::result_out_of_range) {
    // Too large or too small for a double: which one depends on where the first significant digit lands.
    std::int64_t expoente = 0;
    for (std::size_t k = fim_da_mantissa + 1; k < s.size(); ++k)
      if (digito(s[k])) expoente = std::min<std::int64_t>(expoente * 10 + (s[k] - '0'), 1'000'000'000);
    if (fim_da_mantissa + 1 < s.size() && s[fim_da_mantissa + 1] == '-') expoente = -expoente;
    std::int64_t posicao = 0;  // decimal exponent of the first significant digit, plus one
    bool achou = false;
    std::int64_t k = 0;
    for (std::size_t q = 0; q < fim_da_mantissa; ++q) {
      if (s[q] == '.') continue;
      if (s[q] != '0') {
        posicao = static_cast<std::int64_t>(inteiros) - k;
        achou = true;
        break;
      }
      ++k;
    }
    if (!achou) return negativo ? -0.0 : 0.0;
    x = posicao + expoente > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (erro != std::errc() || fim != s.data() + s.size()) {
    return std::nullopt;
  }
  return negativo ? -x : x;
}

}  // namespace

std::expected<double, std::string> ler_valor(const base::json::Valor& v) {
  if (const double* d = v.real()) return *d;
  if (const base::json::Inteiro* i = v.inteiro(); i && !i->excede) return i->como_real();
  if (const std::string* t = v.texto()) return numero_em_texto(*t).value_or(0.0);
  return std::unexpected(base::json::tipo_invalido(v, "um número ou um texto com um número"));
}

}  // namespace vozelo::painel
