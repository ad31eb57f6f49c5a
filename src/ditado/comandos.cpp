#include "ditado/comandos.hpp"

#include <set>
#include <string>
#include <vector>

#include "ditado/colagem.hpp"
#include "ditado/ditado.hpp"
#include "ditado/recuperacao.hpp"
#include "ditado/servicos.hpp"
#include "historico/historico.hpp"
#include "historico/pendentes.hpp"
#include "lib/despacho.hpp"

namespace vozelo::ditado {

EstadoDoDitado estado_atual(const nucleo::AppState& e) {
  const bool gravando = e.sinais.em_ditado.load();
  const bool travado = e.sinais.travado.load();
  return {gravando ? Estado::gravando : Estado::ocioso, std::nullopt, std::nullopt, std::nullopt, gravando && travado};
}

std::expected<bool, std::string> testar_colagem(nucleo::Aplicativo& app, nucleo::AppState& e, const std::string& t) {
  if (!e.ditado) return std::unexpected(lib::texto_estado_ausente("ditado", "testar_colagem"));
  auto colado = colar_texto(*e.ditado, app.tarefas, app.relogio, t, plataforma::Chamador::linha_principal);
  if (!colado) return std::unexpected(std::move(colado.error()));
  return *colado == Colagem::colada;
}

base::json::Valor ler_historico(const nucleo::AppState& e) {
  return base::json::Conversor<historico::Lista>::escrever(historico::carregar_historico(e.pasta_de_dados));
}

std::expected<void, std::string> limpar_historico(nucleo::Aplicativo& app, const nucleo::AppState& e) {
  std::vector<std::string> gravacoes;
  auto limpo = historico::alterar_historico(
      e.pasta_de_dados,
      [&](historico::Lista& l) {
        for (const auto& item : l)
          if (item.pendente) gravacoes.push_back(*item.pendente);
        l.clear();
        // A recording no entry names (one pushed out of a full list) would come back at the next start as
        // a failed dictation: it goes with the list. Only a dictation still waiting for its outcome keeps its
        // pair; the folder is read before that set, and both under the history's lock, so a pair that
        // starts meanwhile is in the set and one whose outcome came in is named by an entry.
        std::vector<std::string> sem_entrada = historico::ids_de_pendentes(e.pasta_de_dados);
        std::set<std::string> sem_desfecho;
        if (e.ditado) {
          std::lock_guard t(e.ditado->trava_dos_pares);
          sem_desfecho = e.ditado->pares_sem_desfecho;
        }
        for (auto& id : sem_entrada)
          if (!sem_desfecho.contains(id)) gravacoes.push_back(std::move(id));
        return true;
      },
      segundos_agora(app));
  if (!limpo) return limpo;
  // A user who clears the list expects their voice gone too.
  for (const auto& id : gravacoes) historico::apagar_pendente(e.pasta_de_dados, id);
  return {};
}

std::expected<bool, std::string> corrigir_ditado(nucleo::Aplicativo& app, const nucleo::AppState& e, std::size_t indice,
                                                 const std::string& antes, const std::string& depois) {
  return historico::aplicar_correcao_no_historico(e.pasta_de_dados, indice, antes, depois, segundos_agora(app));
}

void registrar_comandos_do_ditado(lib::Despachante& d) {
  d.registrar_comando("estado_atual", [](nucleo::AppState& e) { return estado_atual(e); });
  d.registrar_comando("testar_colagem", [](nucleo::Aplicativo& app, nucleo::AppState& e, std::string t) {
    return testar_colagem(app, e, t);
  });
  d.registrar_comando("ler_historico", [](nucleo::AppState& e) { return ler_historico(e); });
  d.registrar_comando("limpar_historico",
                      [](nucleo::Aplicativo& app, nucleo::AppState& e) { return limpar_historico(app, e); });
  d.registrar_comando("corrigir_ditado", [](nucleo::Aplicativo& app, nucleo::AppState& e, std::size_t indice,
                                            std::string antes, std::string depois) {
    return corrigir_ditado(app, e, indice, antes, depois);
  });
  d.registrar_comando("recupera_pendente", [](nucleo::Aplicativo& app, nucleo::AppState& e, std::string id) {
    return recupera_pendente(app, e, id);
  });
}

}  // namespace vozelo::ditado
