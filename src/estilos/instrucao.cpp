/*
 * Builds the instruction sent for a style from its own text and its learned rules, and adds a rule
 * to those it holds; both functions leave the learned rules of the style "cru" out.
 */
#include "estilos/instrucao.hpp"

#include "base/unicode.hpp"

namespace vozelo::estilos {

std::string instrucao_do_estilo(const Estilo& estilo) {
  if (estilo.aprendidos.empty() || estilo.id == "cru") return estilo.instrucao;
  std::string linhas;
  for (const std::string& regra : estilo.aprendidos) {
    if (!linhas.empty()) linhas.push_back('\n');
    linhas.append("- ");
    linhas.append(base::aparar(regra));
  }
  std::string saida;
  // A blank instruction is dropped whole, so the text then begins at the heading instead of with
  // empty lines.
  if (!base::aparar(estilo.instrucao).empty()) {
    saida = estilo.instrucao;
    saida.append("\n\n");
  }
  saida.append(kCabecalhoDasRegras);
  saida.push_back('\n');
  saida.append(linhas);
  return saida;
}

bool aprender_regra_no_estilo(Estilo& estilo, std::string_view regra) {
  const std::string_view aparada = base::aparar(regra);
  if (aparada.empty() || estilo.id == "cru") return false;
  for (const std::string& existente : estilo.aprendidos)
    if (base::igual_sem_caixa_ascii(base::aparar(existente), aparada)) return false;
  estilo.aprendidos.emplace_back(aparada);
  // Drops the oldest from the front: a ninth rule removes one, and a list that already held 12
  // becomes 13 and loses five.
  if (estilo.aprendidos.size() > kMaximoDeRegras)
    estilo.aprendidos.erase(estilo.aprendidos.begin(),
                            estilo.aprendidos.end() - static_cast<std::ptrdiff_t>(kMaximoDeRegras));
  return true;
}

}  // namespace vozelo::estilos
