/*
 * Runs the start-up pass in the order its steps depend on: leftovers are cleared, an empty folder
 * is refilled, and then each store is judged, so the judgment sees the restored files. The list of
 * files to copy is settled before the backup refresh starts.
 */
#include "app/resguardo_na_partida.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/arquivo.hpp"
#include "lib/diario.hpp"
#include "lib/resguardo.hpp"

namespace vozelo::app {

namespace fs = std::filesystem;

LidosNaPartida resguardar_na_partida(const fs::path& pasta_de_dados, base::Agendador* tarefas,
                                     std::shared_ptr<const void> vigia) {
  // Only one program runs on the folder (the single instance), so a temporary file now is a dead write's.
  base::remover_temporarios_esquecidos(pasta_de_dados);
  if (const fs::path resguardo = lib::pasta_de_resguardo(pasta_de_dados); !resguardo.empty())
    base::remover_temporarios_esquecidos(resguardo);
  LidosNaPartida lidos;
  const std::vector<lib::DeclaracaoDeLoja> lojas = lojas_declaradas(&lidos);
  if (const int devolvidos = lib::restaurar_resguardo(pasta_de_dados, lojas); devolvidos != 0)
    lib::escrever_no_diario(fmt::format("[resguardo] a pasta veio vazia, devolvi {} arquivo(s)", devolvidos));

  // Runs inline, not on the task, because `lidos` has to be complete when it is returned.
  auto para_copiar = lib::julgar_na_partida(pasta_de_dados, lojas);
  // The task may outlive this call, so it owns copies of the path and the list and takes no
  // reference to `lidos` or `lojas`.
  auto atualizar = [pasta_de_dados, para_copiar = std::move(para_copiar), vigia = std::move(vigia)] {
    lib::atualizar_resguardo(pasta_de_dados, para_copiar);
  };
  if (tarefas)
    tarefas->lancar(std::move(atualizar));
  else
    atualizar();
  return lidos;
}

}  // namespace vozelo::app
