// The updater's system half on Linux: Ed25519 and SHA-256 from libsodium; the installation found from the
// running program (/proc/self/exe, its `bin/` folder's parent); release archives (tar.gz, ustar) unpacked by
// our own reader with zlib (only files and folders, no absolute or ".." paths, bounded sizes); the new tree
// swapped in with renameat2(RENAME_EXCHANGE), or with two renames and a rollback where the file system has
// no exchange. Thread-safe, stateless.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "plataforma/atualizador.hpp"

namespace vozelo::plataforma::linux_ {

// `programa`: the program's path to take instead of the running one (tests of an installation on disk).
std::shared_ptr<SistemaDeAtualizacao> criar_sistema_de_atualizacao(std::optional<std::filesystem::path> programa = {});

}  // namespace vozelo::plataforma::linux_
