// How a personal data file is declared, once, beside its store's reader: its name, the reader that judges
// whether it reads, its backup, when the start-up judges it and, for a store the account keeps a copy of, its
// kind in the synchronisation. The composition root gathers every area's declaration (`app/lojas`); the
// start-up's judgment, the backup's refresh, the whole-folder restore and the hold of a file that cannot be
// set aside all walk that one list (`lib/resguardo`), and the synchronisation walks the synced ones
// (`nucleo/lojas_sincronizadas`). A new store is one more declaration beside its reader. Plain values, any
// thread; a reader runs on the caller's thread.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json.hpp"
#include "base/registro.hpp"

namespace vozelo::lib {

enum class ResguardoDaLoja {
  // Its writers copy it to the backup folder and the start-up puts a good copy back in place of one that is
  // missing or does not read; the whole-folder restore leaves it out.
  copia,
  // The same, and it is one of the files whose absence means the data folder came up empty, restored whole.
  copia_e_pasta,
};

enum class JulgamentoDaLoja {
  na_partida,       // judged at start, before any loader
  no_primeiro_uso,  // a large file the first paint does not need: judged when its store first fails to read it
};

// A store the account keeps a copy of: its kind's name there (the row's `tipo`, the marks' key) and whether a
// value the account holds of it reads as the store reads its file (`conferir_como`).
struct SincroniaDaLoja {
  std::string_view tipo;
  std::expected<void, std::string> (*conferir)(const base::json::Valor&);
};

struct DeclaracaoDeLoja {
  std::string_view nome_do_arquivo;
  // Whether the file in `pasta` (the data folder or the backup folder) reads as the store reads it, record
  // and all. Empty: it reads when its bytes can be read.
  std::function<bool(const std::filesystem::path& pasta)> julgar;
  ResguardoDaLoja resguardo = ResguardoDaLoja::copia_e_pasta;
  JulgamentoDaLoja julgamento = JulgamentoDaLoja::na_partida;
  // Nothing: the file stays on this machine.
  std::optional<SincroniaDaLoja> sincronia = std::nullopt;
};

// The check of a synced store's value: it reads as a `T`, the record its file holds; the reading's text when
// it does not.
template <class T>
std::expected<void, std::string> conferir_como(const base::json::Valor& v) {
  auto lido = base::json::Conversor<T>::ler(v);
  if (!lido) return std::unexpected(std::move(lido.error()));
  return {};
}

// A judge made of a store's reader: the file reads when `ler` gives a value. With `lido`, that reading is
// kept there (the last one wins: the backup's, when the file in place did not read), so a loader that runs
// next need not parse the file again.
template <class T>
std::function<bool(const std::filesystem::path&)> julgar_com(std::optional<T> (*ler)(const std::filesystem::path&),
                                                             std::optional<T>* lido = nullptr) {
  return [ler, lido](const std::filesystem::path& pasta) {
    std::optional<T> valor = ler(pasta);
    const bool le = valor.has_value();
    if (lido) *lido = std::move(valor);
    return le;
  };
}

}  // namespace vozelo::lib
