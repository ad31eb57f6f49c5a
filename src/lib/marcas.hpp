// The synchronisation marks, "sincronia.json" in the data folder: per synchronised kind ("dicionario",
// "estilos", "atalhos") the fingerprint of the local text and the account's time stamp at the last exchange,
// the time of the last local save, and the user id of the account that exchange was with (absent while the
// kind was never exchanged), so another account's sign-in does not read the stamps as its own. Never copied
// to the backup folder.
//
// Thread contract: any thread. Every read-modify-write of the file (each `marcar_mudanca`, and the
// synchronisation's own pass) holds `trava_de_marcas()`, so a local save made while a synchronisation runs
// is not lost between its read and its write. The functions block on the disk.
//
// The marks have no copy in memory (they are read from the file each time, in whichever data folder the
// caller names), so unlike the stores (`base::Arquivado`) their commit mutex is the process's one, with
// its rank (`ordem::gravacao_marcas`, inside a kind's commit: a save marks its change).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/protegido.hpp"
#include "base/registro.hpp"

namespace vozelo::lib {

struct Marca {
  std::uint64_t impressao = 0;
  std::int64_t servidor_em = 0;
  std::uint64_t local_em = 0;
  std::optional<std::string> conta;  // the user id of the exchange; none: never exchanged
  bool operator==(const Marca&) const = default;
};

// Kind → mark; a std::map so the file lists the kinds in ascending byte order.
using Marcas = std::map<std::string, Marca, std::less<>>;

// The file's process-wide commit mutex (see above).
base::TravaOrdenada& trava_de_marcas();

// The marks of the data folder; empty when the file is missing or does not read as a whole.
Marcas carregar_marcas(const std::filesystem::path& pasta_de_dados);

// Writes "sincronia.json" whole (no backup copy). Failure: the system's text.
std::expected<void, std::string> gravar_marcas(const std::filesystem::path& pasta_de_dados, const Marcas& marcas);

// Records a local save of `tipo` at `segundos` (Unix), under `trava_de_marcas()`. Failures are ignored.
void marcar_mudanca(const std::filesystem::path& pasta_de_dados, std::string_view tipo, std::uint64_t segundos);

}  // namespace vozelo::lib

template <>
struct vozelo::base::json::Descricao<vozelo::lib::Marca> {
  using M = vozelo::lib::Marca;
  static constexpr auto campos = std::tuple{campo("impressao", &M::impressao), campo("servidor_em", &M::servidor_em),
                                            campo("local_em", &M::local_em), campo_omissivel("conta", &M::conta)};
};
