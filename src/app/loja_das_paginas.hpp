// The pages' own small key-value store, "loja.json": one JSON object, read and rewritten whole under its
// commit lock, a personal file like the others (the data folder's hold, the atomic write, the backup copy and
// the start-up's judgment all apply to it). Any thread; blocks on the disk.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/protegido.hpp"
#include "lib/declaracao_de_loja.hpp"

namespace vozelo::app {

inline constexpr std::string_view kArquivoDaLoja = "loja.json";

// The store as the file in `pasta` holds it; nothing when it is missing or does not read as an object.
std::optional<base::json::Objeto> ler_loja_das_paginas(const std::filesystem::path& pasta);

// The store of "loja.json", judged by that reading.
lib::DeclaracaoDeLoja declaracao_da_loja_das_paginas();

class LojaDasPaginas {
 public:
  // `mudar(objeto)` edits the store read (or an empty one) and answers what to give back, or nothing to write
  // the store back. A file that does not read is set aside before the first write over it; one that cannot
  // be is held (the write refused with the held file's text).
  template <class Mudar>
  std::expected<base::json::Valor, std::string> usar(const std::filesystem::path& pasta, Mudar mudar) {
    std::lock_guard t(trava_);
    base::json::Objeto loja;
    const bool le = ler(pasta, loja);
    if (std::optional<base::json::Valor> lido = mudar(loja)) return std::move(*lido);
    if (auto gravado = gravar(pasta, le, std::move(loja)); !gravado) return std::unexpected(std::move(gravado.error()));
    return base::json::Valor();
  }

 private:
  static bool ler(const std::filesystem::path& pasta, base::json::Objeto& loja);
  static std::expected<void, std::string> gravar(const std::filesystem::path& pasta, bool le, base::json::Objeto loja);

  base::TravaOrdenada trava_{base::ordem::gravacao_loja_das_paginas};
};

}  // namespace vozelo::app
