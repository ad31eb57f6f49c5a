#include "dicionario/comandos.hpp"

#include "base/tempo.hpp"
#include "dicionario/pacotes.hpp"

namespace vozelo::dicionario {

namespace json = base::json;

std::mutex& trava_do_arquivo_do_dicionario() {
  static std::mutex trava;
  return trava;
}

Resposta ler_dicionario(const GuardaDoDicionario& dicionario) { return json::para_valor(dicionario.copia()); }

Resposta salvar_dicionario(const std::filesystem::path& pasta_de_dados, GuardaDoDicionario& dicionario,
                           Dicionario novo) {
  std::lock_guard gravacao(trava_do_arquivo_do_dicionario());
  if (auto gravado = gravar_dicionario(pasta_de_dados, novo, base::agora_em_segundos()); !gravado)
    return std::unexpected(std::move(gravado.error()));
  dicionario.trocar(std::move(novo));
  return json::Valor();
}

Resposta ler_pacotes(const GuardaDoDicionario& dicionario) {
  return dicionario.com([](const Dicionario& d) {
    std::vector<std::string_view> chaves;
    for (const Pacote* p : pacotes_ativos(d)) chaves.push_back(p->chave);
    return listar_pacotes(chaves);
  });
}

}  // namespace vozelo::dicionario
