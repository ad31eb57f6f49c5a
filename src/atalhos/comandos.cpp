/*
 * Holds the command bodies without the dispatcher: stores and lookups are handed in.
 */
#include "atalhos/comandos.hpp"

#include "base/tempo.hpp"
#include "dicionario/pacotes.hpp"

namespace vozelo::atalhos {

namespace json = base::json;

Resposta ler_atalhos(const GuardaDeAtalhos& atalhos) {
  return json::Conversor<ListaDeAtalhos>::escrever(atalhos.copia());
}

Resposta salvar_atalhos(const std::filesystem::path& pasta_de_dados, GuardaDeAtalhos& atalhos, ListaDeAtalhos novos) {
  // The first callback replaces the whole list without merging, so shortcuts absent from `novos`
  // are gone; the second writes that list, and its failure becomes the command's error.
  auto salvo = atalhos.confirmar(
      [&](ListaDeAtalhos& l) {
        l = std::move(novos);
        return true;
      },
      [&](const ListaDeAtalhos& l) { return gravar_atalhos(pasta_de_dados, l, base::agora_em_segundos()); });
  if (!salvo) return std::unexpected(std::move(salvo.error()));
  return json::Valor();
}

Resposta testar_texto(std::string_view frase, const texto::Substituicoes& correcoes,
                      const texto::Substituicoes& atalhos, const LimparTexto& limpar) {
  // An empty `limpar` is allowed and skips the clean-up. Triggers are matched against the
  // corrected wording.
  const std::string corrigido = dicionario::aplicar_correcoes(correcoes, limpar ? limpar(frase) : std::string(frase));
  return json::Valor(expandir_atalhos(corrigido, atalhos));
}

}  // namespace vozelo::atalhos
