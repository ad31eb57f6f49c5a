/*
 * Turns a before and after pair of texts into at most one short rule. A local filter runs first,
 * then the token is fetched, and the service is asked last, so a pair that fails the filter costs
 * no request. The answer must begin with a fixed prefix and still hold text of bounded length
 * after trimming and unquoting, or it counts as no rule.
 */
#include "aprendizado/aprendizado.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "lib/diario.hpp"

namespace vozelo::aprendizado {
namespace {

constexpr std::string_view kPrefixo = "FORMA:";

bool e_aspa(char c) { return c == '"' || c == '\'' || c == '`'; }

// The rule as the log shows it: quoted, with quotes, backslashes and control characters escaped.
std::string entre_aspas(std::string_view regra) {
  std::string saida = "\"";
  for (char c : regra) {
    // Unsigned, so the bytes of multi-byte UTF-8 characters (0x80 and up) are not taken for
    // control characters and pass unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      saida.push_back('\\');
      saida.push_back(c);
    } else if (c == '\n') {
      saida.append("\\n");
    } else if (c == '\r') {
      saida.append("\\r");
    } else if (c == '\t') {
      saida.append("\\t");
    } else if (b < 0x20 || b == 0x7F) {
      saida.append(fmt::format("\\u{{{:x}}}", b));
    } else {
      saida.push_back(c);
    }
  }
  saida.push_back('"');
  return saida;
}

}  // namespace

bool vale_aprender(std::string_view antes_bruto, std::string_view depois_bruto) {
  const std::string_view antes = base::aparar(antes_bruto);
  const std::string_view depois = base::aparar(depois_bruto);
  if (antes.empty() || depois.empty() || antes == depois) return false;
  const std::size_t n_antes = base::contar_pontos(antes);
  if (n_antes < kMinimoDoAntes) return false;
  const std::size_t n_depois = base::contar_pontos(depois);
  const auto menor = static_cast<float>(std::min(n_antes, n_depois));
  const auto maior = static_cast<float>(std::max(n_antes, n_depois));
  // Trimmed lengths in code points: 40 against 100 gives 0.40 and passes, 30 against 100 gives
  // 0.30 and is refused. `maior` is at least 25 here, so there is no division by zero.
  return menor / maior >= 0.35f;
}

std::string texto_do_pedido(std::string_view antes, std::string_view depois) {
  return fmt::format("ANTES:\n{}\n\nDEPOIS:\n{}", base::aparar(antes), base::aparar(depois));
}

// Strips whole runs of quotes at each end without pairing them, so mixed nested quotes all go; a
// text made of quotes alone gives an empty string.
std::string tirar_aspas(std::string_view texto) {
  std::size_t inicio = 0, fim = texto.size();
  while (inicio < fim && e_aspa(texto[inicio])) ++inicio;
  while (fim > inicio && e_aspa(texto[fim - 1])) --fim;
  return std::string(texto.substr(inicio, fim - inicio));
}

std::optional<std::string> extrair_regra(std::string_view resposta) {
  const std::string_view aparada = base::aparar(resposta);
  if (aparada.size() < kPrefixo.size() || !base::igual_sem_caixa_ascii(aparada.substr(0, kPrefixo.size()), kPrefixo))
    return std::nullopt;
  const std::string_view resto = base::aparar(aparada.substr(kPrefixo.size()));
  if (resto.empty()) return std::nullopt;
  // Just the first line counts. Without a line break `find` gives npos, which min turns into the
  // full length.
  std::string_view linha = resto.substr(0, std::min(resto.find('\n'), resto.size()));
  if (linha.size() < resto.size() && linha.ends_with('\r')) linha.remove_suffix(1);
  // The outer trim views a temporary string, so the copy into `regra` must happen in this same
  // expression. It trims again because the quotes may have enclosed spaces.
  const std::string regra(base::aparar(tirar_aspas(base::aparar(linha))));
  if (regra.empty() || base::contar_pontos(regra) > kMaximoDaRegra) return std::nullopt;
  return regra;
}

base::json::Valor o_que_aprendi(std::string_view antes, std::string_view depois, const TokenValido& token_valido,
                                const PedirTransformacao& pedir_transformacao) {
  if (!vale_aprender(antes, depois)) return {};
  const std::optional<std::string> token = token_valido ? token_valido() : std::nullopt;
  if (!token) return {};
  const auto resposta = pedir_transformacao(*token, texto_do_pedido(antes, depois), "aprender");
  if (!resposta) {
    lib::escrever_no_diario(fmt::format("[aprendizado] nao consegui perguntar: {}", lib::texto_de_fora(resposta.error())));
    return {};
  }
  const std::optional<std::string> regra = extrair_regra(*resposta);
  lib::escrever_no_diario(fmt::format("[aprendizado] resposta {}\n -> regra {}",
                                      lib::texto_de_fora(base::aparar(*resposta)),
                                      regra ? "Some(" + entre_aspas(*regra) + ")" : std::string("None")));
  if (!regra) return {};
  return base::json::Valor(*regra);
}

}  // namespace vozelo::aprendizado
