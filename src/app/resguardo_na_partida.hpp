// The setup step's pass over the data folder's files: the temporary files of interrupted writes removed
// (in the data and backup folders), the data folder restored from the backup when it came up empty, then every
// backed-up file judged by its own store's reader (a file that does not read is set aside and its good backup
// put back; a missing one gets its good backup back), then the backup refreshed with the files that read.
// Main thread, before any loader or writer runs; blocks on the disk.
#pragma once

#include <filesystem>

namespace vozelo::app {

void resguardar_na_partida(const std::filesystem::path& pasta_de_dados);

}  // namespace vozelo::app
