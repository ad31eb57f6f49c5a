// The setup step's pass over the data folder's files: the temporary files of interrupted writes removed
// (in the data and backup folders), the data folder restored from the backup when it came up empty, then every
// backed-up file judged by its own store's reader (a file that does not read is set aside and its good backup
// put back; a missing one gets its good backup back), the notes left to their first use. What the judgment
// read of the stores the setup step loads is handed over, so each is read once. The backup is then refreshed,
// on a task of `tarefas` (inline without one), with the files that read and whose bytes differ from the
// backup's; that task holds `vigia` until it ends. Main thread, before any loader or writer runs; blocks on
// the disk.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "atalhos/atalhos.hpp"
#include "automatico/mapa.hpp"
#include "base/tarefas.hpp"
#include "dicionario/dicionario.hpp"
#include "estatisticas/estatisticas.hpp"
#include "estilos/estilo.hpp"
#include "lib/config.hpp"

namespace vozelo::app {

// Each store as its file read at start (its backup's copy when that came back); nothing when it did not read.
struct LidosNaPartida {
  std::optional<lib::Config> config;
  std::optional<dicionario::Dicionario> dicionario;
  std::optional<estilos::ListaDeEstilos> estilos;
  std::optional<atalhos::ListaDeAtalhos> atalhos;
  std::optional<estatisticas::Estatisticas> estatisticas;
  std::optional<automatico::MapaDoUsuario> automatico;
};

LidosNaPartida resguardar_na_partida(const std::filesystem::path& pasta_de_dados, base::Agendador* tarefas = nullptr,
                                     std::shared_ptr<const void> vigia = nullptr);

}  // namespace vozelo::app
