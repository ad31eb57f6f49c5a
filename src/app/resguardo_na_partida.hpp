// The setup step's pass over the data folder's files: the temporary files of interrupted writes removed
// (in the data and backup folders), the data folder restored from the backup when it came up empty, then every
// declared store (`app/lojas`) judged by its own reader (a file that does not read is set aside and its good backup
// put back; a missing one gets its good backup back), the notes left to their first use. What the judgment
// read of the stores the setup step loads is handed over, so each is read once. The backup is then refreshed,
// on a task of `tarefas` (inline without one), with the files that read and whose bytes differ from the
// backup's; that task holds `vigia` until it ends. Main thread, before any loader or writer runs; blocks on
// the disk.
#pragma once

#include <filesystem>
#include <memory>

#include "app/lojas.hpp"
#include "base/tarefas.hpp"

namespace vozelo::app {

LidosNaPartida resguardar_na_partida(const std::filesystem::path& pasta_de_dados, base::Agendador* tarefas = nullptr,
                                     std::shared_ptr<const void> vigia = nullptr);

}  // namespace vozelo::app
