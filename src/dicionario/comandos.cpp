/*
 * Answers the page's dictionary requests with JSON or an error text. Reading works on a copy or
 * inside the store's accessor, while saving hands the store's commit two steps: one that replaces
 * the record and one that writes it with the current time.
 */
#include "dicionario/comandos.hpp"

#include "base/tempo.hpp"
#include "dicionario/pacotes.hpp"

namespace vozelo::dicionario {

namespace json = base::json;

Resposta ler_dicionario(const GuardaDoDicionario& dicionario) { return json::para_valor(dicionario.copia()); }

Resposta salvar_dicionario(const std::filesystem::path& pasta_de_dados, GuardaDoDicionario& dicionario,
                           Dicionario novo) {
  auto salvo = dicionario.confirmar(
      [&](Dicionario& d) {
        d = std::move(novo);
        return true;
      },
      [&](const Dicionario& d) { return gravar_dicionario(pasta_de_dados, d, base::agora_em_segundos()); });
  if (!salvo) return std::unexpected(std::move(salvo.error()));
  return json::Valor();
}

Resposta ler_pacotes(const GuardaDoDicionario& dicionario) {
  return dicionario.com([](const Dicionario& d) {
    // Views are enough here: the keys belong to the built-in pack table, not to the record.
    std::vector<std::string_view> chaves;
    for (const Pacote* p : pacotes_ativos(d)) chaves.push_back(p->chave);
    return listar_pacotes(chaves);
  });
}

}  // namespace vozelo::dicionario
